// Font pass benchmark: builds the main window's form on a bare window and
// prints what the pass over its fonts costs, next to what building the form
// costs, for the first form of the process (the font database is read then)
// and as the median of the following ones.
//
// Usage: bench_fontpass [--quick] [runs]   (--quick: two forms)

#include "ui/fontfix.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 11;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            runs = 2;
        else if (std::atoi(argv[i]) > 1)
            runs = std::atoi(argv[i]);
    }
    QApplication app(argc, argv);

    std::vector<double> build;
    std::vector<double> pass;
    int objects = 0;
    for (int run = 0; run < runs; ++run) {
        QMainWindow window;
        Ui::MainWindow ui;
        QElapsedTimer timer;
        timer.start();
        ui.setupUi(&window);
        build.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        fitFormFonts(&window);
        pass.push_back(timer.nsecsElapsed() / 1e6);
        objects = window.findChildren<QObject*>().size();
    }
    std::printf("form objects: %d\n", objects);
    std::printf("first form: setupUi %.2f ms, font pass %.2f ms\n", build.front(), pass.front());
    build.erase(build.begin());
    pass.erase(pass.begin());
    std::printf("later forms (median of %zu): setupUi %.2f ms, font pass %.2f ms\n", pass.size(),
                median(build), median(pass));
    return 0;
}
