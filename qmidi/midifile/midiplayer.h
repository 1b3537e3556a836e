#pragma once

#include <QThread>

class QMidiFile;
class QMidiOut;

// A thread that plays a MIDI file through an output port in real time: every
// channel event goes out as one packet at its time on the file's tempo map,
// and the port is closed at the end. The file must not change while it plays.
class MidiPlayer : public QThread {
    Q_OBJECT
public:
    MidiPlayer(QMidiFile* file, QMidiOut* out, QObject* parent = nullptr);
    // Stops the playback at the next event or wait and waits for the thread.
    ~MidiPlayer() override;

    QMidiFile* midiFile;
    QMidiOut* midiOut;

protected:
    void run() override;
};
