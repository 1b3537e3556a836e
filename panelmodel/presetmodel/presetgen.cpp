// Build tool: writes the preset file that comes with the program, generated
// from the preset key tables so that no preset can miss a key.
//   presetgen <output file>

#include "presetmodel/shippedpresets.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: presetgen <output file>\n");
        return 2;
    }
    QString error;
    if (!writeShippedPresetFile(args.at(1), &error)) {
        std::fprintf(stderr, "presetgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
