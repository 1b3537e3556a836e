#include "midifile/midiplayer.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cmath>

#include "midi/qmidiout.h"
#include "midifile/qmidievent.h"
#include "midifile/qmidievent_p.h"
#include "midifile/qmidifile.h"
#include "midifile/qmidifile_p.h"

namespace {

// The bytes of a channel event as it goes on the wire; empty when its members
// do not make a well-formed message (the packed form does not mask them).
QByteArray wireBytes(const QMidiEvent& event) {
    quint32 message = 0;
    const int length = channelMessage(event, ChannelMessageForm::Wire, &message);
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes.append(char((message >> (8 * i)) & 0xFF));
    return bytes;
}

qint64 dueMilliseconds(float seconds) {
    const float milliseconds = seconds * 1000.0f;
    if (std::isnan(milliseconds))
        return 0;
    if (milliseconds >= 9.2e18f)
        return LLONG_MAX;
    if (milliseconds <= -9.2e18f)
        return LLONG_MIN;
    return qint64(milliseconds);
}

} // namespace

MidiPlayer::MidiPlayer(QMidiFile* file, QMidiOut* out, QObject* parent)
    : QThread(parent), midiFile(file), midiOut(out) {}

MidiPlayer::~MidiPlayer() {
    requestInterruption();
    wait();
}

void MidiPlayer::run() {
    QElapsedTimer timer;
    timer.start();
    const QList<QMidiEvent*> events = midiFile ? midiFile->eventList : QList<QMidiEvent*>();
    // Events and tempo changes are stepped through together: the tempo steps
    // that apply before an event's tick only grow while the ticks do.
    const std::shared_ptr<const QMidiTempoTable> tempo =
        midiFile ? QMidiFileInternals::tempoTable(*midiFile) : nullptr;
    std::size_t applied = 0;
    int previousTick = INT_MIN;
    const auto dueSeconds = [&](int tick) {
        if (!tempo || !tempo->sorted)
            return midiFile->timeFromTick(tick);
        if (tick < previousTick)
            applied = tempo->stepsBefore(tick);
        while (applied < tempo->steps.size() && tempo->steps[applied].tick < tick)
            ++applied;
        previousTick = tick;
        return tempo->secondsAt(tick, applied);
    };
    for (const QMidiEvent* event : events) {
        if (isInterruptionRequested())
            break;
        if (event->type == QMidiEvent::Meta)
            continue;
        // All waits are measured from one start, so a late wake-up does not
        // delay the events after it. Sleeping in slices lets the destructor
        // stop a long wait.
        const qint64 due = dueMilliseconds(dueSeconds(event->tick));
        for (qint64 wait = due - timer.elapsed(); wait > 0 && !isInterruptionRequested();
             wait = due - timer.elapsed())
            QThread::msleep(ulong(std::min<qint64>(wait, 50)));
        if (isInterruptionRequested())
            break;
        if (event->type == QMidiEvent::SysEx)
            continue;
        const QByteArray bytes = wireBytes(*event);
        if (bytes.isEmpty()) {
            qDebug() << "MidiPlayer: skipping an event that is no channel message at tick"
                     << event->tick;
            continue;
        }
        if (midiOut)
            midiOut->sendSysEx(bytes);
    }
    if (midiOut)
        midiOut->disconnect();
}
