#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Captures the program's debug and warning lines while it exists, so a test can
// assert the few lines that matter and CI logs stay small. Lines are recorded
// from any thread. Only one recorder may be active at a time.
class TraceRecorder {
public:
    struct Entry {
        QtMsgType type;
        QString category;
        QString text;
    };

    // With echo set, captured lines are also passed on to the previous handler.
    explicit TraceRecorder(bool echo = false);
    ~TraceRecorder();

    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    QList<Entry> entries() const;
    QStringList lines() const;               // every captured line's text
    QStringList lines(QtMsgType type) const; // the lines of one level
    int count(const QString& text) const;    // lines equal to text
    bool contains(const QString& text) const { return count(text) > 0; }
    // Index of the first line equal to text at or after from, or -1.
    int indexOf(const QString& text, int from = 0) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    mutable QMutex mutex_;
    QList<Entry> entries_;
    bool echo_;
    QtMessageHandler previous_;
};
