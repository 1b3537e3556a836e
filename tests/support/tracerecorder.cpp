/*
 * Redirects Qt's global message handler into a list for as long as a recorder exists. The static
 * handler finds the recorder through g_active, stores the message and may pass it on to the
 * handler installed before, which the destructor puts back. Logging takes g_activeMutex first and
 * mutex_ second, while the query methods take mutex_ alone, so they can run while other threads
 * log.
 */
#include "support/tracerecorder.h"

#include <QMutexLocker>

namespace {
TraceRecorder* g_active = nullptr;
QMutex g_activeMutex;
} // namespace

TraceRecorder::TraceRecorder(bool echo) : echo_(echo) {
    QMutexLocker lock(&g_activeMutex);
    Q_ASSERT(!g_active);
    g_active = this;
    previous_ = qInstallMessageHandler(&TraceRecorder::handler);
}

TraceRecorder::~TraceRecorder() {
    QMutexLocker lock(&g_activeMutex);
    qInstallMessageHandler(previous_);
    g_active = nullptr;
}

void TraceRecorder::handler(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
    // Held for the whole call, so the destructor cannot finish while another thread is still using
    // the recorder.
    QMutexLocker lock(&g_activeMutex);
    TraceRecorder* self = g_active;
    if (!self)
        return;
    {
        QMutexLocker entriesLock(&self->mutex_);
        self->entries_.append(
            {type, QString::fromLatin1(context.category ? context.category : ""), text});
    }
    // Critical and fatal messages always reach the log; the rest only on request.
    if (self->echo_ || type == QtCriticalMsg || type == QtFatalMsg) {
        if (self->previous_)
            self->previous_(type, context, text);
    }
}

QList<TraceRecorder::Entry> TraceRecorder::entries() const {
    QMutexLocker lock(&mutex_);
    return entries_;
}

QStringList TraceRecorder::lines() const {
    QMutexLocker lock(&mutex_);
    QStringList out;
    for (const Entry& e : entries_)
        out << e.text;
    return out;
}

QStringList TraceRecorder::lines(QtMsgType type) const {
    QMutexLocker lock(&mutex_);
    QStringList out;
    for (const Entry& e : entries_)
        if (e.type == type)
            out << e.text;
    return out;
}

int TraceRecorder::count(const QString& text) const {
    QMutexLocker lock(&mutex_);
    int n = 0;
    for (const Entry& e : entries_)
        if (e.text == text)
            ++n;
    return n;
}

// A negative from counts as 0 and one past the end gives -1. Passing the last hit plus one finds
// the next equal line.
int TraceRecorder::indexOf(const QString& text, int from) const {
    QMutexLocker lock(&mutex_);
    for (int i = qMax(0, from); i < entries_.size(); ++i)
        if (entries_.at(i).text == text)
            return i;
    return -1;
}

void TraceRecorder::clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
}
