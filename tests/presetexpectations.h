#pragma once

// What the preset tests expect of the preset file, written out here rather
// than taken from the code's tables: the key order decides the send order.

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The keys of a LINE IN preset in the order the loader reads them.
inline QStringList expectedLineKeys() {
    QStringList keys = {
        "verticalSlider_line2_1_1",
        "verticalSlider_line2_1_2",
        "verticalSlider_line2_1_3",
        "verticalSlider_line2_1_4",
        "verticalSlider_line2_2_1",
        "verticalSlider_line2_3_1",
        "verticalSlider_line2_3_2",
        "verticalSlider_line2_3_3",
        "verticalSlider_line2_3_4",
        "verticalSlider_line2_3_5",
        "verticalSlider_line2_4_1",
        "verticalSlider_line2_5_1",
        "horizontalSlider_line2_6_1",
        "checkBox_line2_1",
        "line_pregain_mute",
        "checkBox_line2_2",
        "checkBox_line2_3",
        "checkBox_line2_4",
        "line_gain_mute",
        "checkBox_line2_5",
        "checkBox_line2_6",
    };
    for (int n = 1; n <= 10; ++n) {
        const QString f = QString::number(n);
        keys += QStringList{"comboBox2_F1_" + f,        "checkBox2_F1_" + f + "_1",
                            "checkBox2_F1_" + f + "_2", "checkBox2_F1_" + f + "_3",
                            "checkBox2_F1_" + f + "_4", "checkBox2_F1_" + f};
    }
    return keys;
}

// The keys of a MIC IN preset in the order the loader reads them.
inline QStringList expectedMicKeys() {
    QStringList keys = {
        "verticalSlider_line_1_1",  "verticalSlider_line_1_2", "verticalSlider_line_1_3",
        "verticalSlider_line_1_4",  "verticalSlider_line_2_1", "verticalSlider_line_4_1",
        "verticalSlider_line_4_22", "verticalSlider_line_4_3", "verticalSlider_line_4_4",
        "verticalSlider_line_4_5",  "verticalSlider_line_3_1", "verticalSlider_line_3_2",
        "verticalSlider_line_3_3",  "verticalSlider_line_3_4", "verticalSlider_line_3_5",
        "verticalSlider_line_3_6",  "verticalSlider_line_5_1", "horizontalSlider_line_6_1",
        "checkBox_line_1",          "mic_pregain_mute",        "checkBox_line_2",
        "checkBox_line_3",          "checkBox_line_4",         "mic_gain_mute",
        "checkBox_line_5",          "checkBox_line_6",
    };
    for (int n = 1; n <= 10; ++n) {
        const QString f = QString::number(n);
        keys += QStringList{"comboBox_F1_" + f,        "checkBox_F1_" + f,
                            "checkBox_F1_" + f + "_1", "checkBox_F1_" + f + "_2",
                            "checkBox_F1_" + f + "_3", "checkBox_F1_" + f + "_4"};
    }
    return keys;
}

// New-preset values as the file text holds them, in the same order.
inline QStringList expectedNewValues(bool line) {
    QStringList values = line ? QStringList{"64",  "3",  "1",  "62", "80", "25", "50",
                                            "100", "60", "50", "50", "0",  "89"}
                              : QStringList{"64", "3", "1",  "62", "80", "25", "50", "100", "60",
                                            "50", "3", "30", "90", "13", "0",  "10", "0",   "89"};
    values += QStringList{"true", "false", "true", "true", "true", "false", "true", "true"};
    for (int n = 1; n <= 10; ++n) {
        const QString on = n <= 3 ? "true" : "false";
        values += line ? QStringList{"Peaking", "1", "72", "3", "0", on}
                       : QStringList{"Peaking", on, "1", "72", "3", "0"};
    }
    return values;
}

inline QStringList expectedKeys(bool line) {
    return line ? expectedLineKeys() : expectedMicKeys();
}

// Values for every key of an input, differing from those of the other set
// (set 1 or 2) in every control, all inside the controls' ranges.
inline QHash<QString, QString> distinctValues(bool line, int set) {
    QHash<QString, QString> values;
    const QStringList keys = expectedKeys(line);
    const QStringList fresh = expectedNewValues(line);
    for (int i = 0; i < keys.size(); ++i) {
        if (fresh[i] == "Peaking")
            values[keys[i]] = set == 1 ? "Notch" : "Low Pass";
        else if (fresh[i] == "true" || fresh[i] == "false")
            values[keys[i]] = set == 1 ? "false" : "true";
        else if (keys[i] == "verticalSlider_line_3_5" || keys[i] == "verticalSlider_line_3_3")
            values[keys[i]] = set == 1 ? "5" : "10"; // depth 0..13, delay 3..25
        else
            values[keys[i]] = set == 1 ? "11" : "22";
    }
    return values;
}

// The controls' values of an input, as the preset file writes them.
inline QStringList controlState(const QObject* window, bool line) {
    QStringList state;
    for (const QString& key : expectedKeys(line)) {
        QObject* control = window->findChild<QObject*>(key);
        if (auto* slider = qobject_cast<QSlider*>(control))
            state << QString::number(slider->value());
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            state << (box->isChecked() ? "true" : "false");
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            state << combo->currentText();
        else
            state << "missing";
    }
    return state;
}

// What the controls show after loading stored values: sliders held in range.
inline QStringList loadedState(const QObject* window, bool line,
                               const QHash<QString, QString>& stored) {
    QStringList state;
    const QStringList keys = expectedKeys(line);
    const QStringList fresh = expectedNewValues(line);
    for (int i = 0; i < keys.size(); ++i) {
        const QString value = stored.value(keys[i], fresh[i]);
        if (auto* slider = window->findChild<QSlider*>(keys[i]))
            state << QString::number(qBound(slider->minimum(), value.toInt(), slider->maximum()));
        else
            state << value;
    }
    return state;
}

// A whole preset group as INI text, from the keys and new-preset values
// above, with some values replaced.
inline QByteArray presetGroupText(const QString& group, const QString& name, bool line,
                                  const QHash<QString, QString>& changed = {}) {
    const QStringList keys = line ? expectedLineKeys() : expectedMicKeys();
    const QStringList values = expectedNewValues(line);
    QByteArray text = "[" + group.toUtf8() + "]\nName=" + name.toUtf8() + "\n";
    for (int i = 0; i < keys.size(); ++i)
        text += keys[i].toUtf8() + "=" + changed.value(keys[i], values[i]).toUtf8() + "\n";
    return text;
}

inline QString writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return "cannot write " + path;
    return QString();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the process write no file beyond the given size while it lives
// (root is bound by it too); the signal for an oversized write is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Sets an environment variable while it lives, then restores it.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const QByteArray& value)
        : name_(name), saved_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvironmentOverride() {
        if (wasSet_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* name_;
    QByteArray saved_;
    bool wasSet_;
};

// The mode bits of the file at path (links followed), or -1.
inline int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The kind of the file at path itself (a link is not followed).
inline QString kindOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "missing";
    if (S_ISFIFO(info.st_mode))
        return "fifo";
    if (S_ISCHR(info.st_mode))
        return "device";
    if (S_ISLNK(info.st_mode))
        return "link";
    return S_ISREG(info.st_mode) ? "regular" : "other";
}

// Makes a FIFO ("fifo") or a device node ("device") at path. The node is one
// of the test's own, like the null device: a real device must never be put
// at risk. Making one needs privileges; false when it cannot be made.
inline bool makeNode(const QString& path, const QString& kind) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0600) == 0;
    return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// Sets the process's umask while it lives, then restores it.
class UmaskOverride {
public:
    explicit UmaskOverride(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskOverride() { ::umask(saved_); }
    UmaskOverride(const UmaskOverride&) = delete;
    UmaskOverride& operator=(const UmaskOverride&) = delete;

private:
    mode_t saved_;
};

// Stands by beside a FIFO while the code under test runs: were that code to
// wait in an open or a read of the FIFO for a writer, one comes every
// 1.5 seconds with a preset of its own, so the test fails (fed() is true)
// instead of hanging. A write end is had only while something waits to read.
class FifoFeeder {
public:
    explicit FifoFeeder(const QString& fifo) {
        if (fifo.isEmpty())
            return;
        const QByteArray name = QFile::encodeName(fifo);
        thread_.reset(QThread::create([this, name] {
            while (!done_) {
                for (int waited = 0; waited < 1500 && !done_; waited += 10)
                    QThread::msleep(10);
                if (done_)
                    return;
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                    continue;
                ++feeds_;
                const QByteArray text = "[Preset1]\nName=FromPipe\n";
                [[maybe_unused]] const auto written = ::write(fd, text.constData(), text.size());
                ::close(fd);
            }
        }));
        thread_->start();
    }
    ~FifoFeeder() { stop(); }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    // The code under test has returned.
    void stop() {
        done_ = true;
        if (thread_)
            thread_->wait();
    }
    bool fed() const { return feeds_ > 0; }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> feeds_{0};
    std::unique_ptr<QThread> thread_;
};
