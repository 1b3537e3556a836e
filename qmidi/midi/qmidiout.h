#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

struct MidiPortHandles;
class QMidiEvent; // defined by the MIDI file classes; sendEvent lives with them

// Output connection to one MIDI destination.
class QMidiOut {
public:
    QMidiOut();
    ~QMidiOut();

    QMidiOut(const QMidiOut&) = delete;
    QMidiOut& operator=(const QMidiOut&) = delete;

    static QMap<QString, QString> devices();
    bool connect(int index);
    void disconnect();
    // True while open and the connected destination is still one of the
    // system's destinations (a replug gives the same port a new endpoint).
    bool endpointListed() const;

    void sendMidiMessage(const QString& kind, const QVariant& payload);
    void sendMsg(const QByteArray& message);
    void sendSysEx(const QByteArray& data);
    // The status the system gave the last send that reached it; 0 when that
    // send was delivered, and when the last send was dropped before (closed
    // port, wrong size, no packet). A caller tells from it, together with
    // endpointListed(), that its destination went away.
    int lastSendStatus() const { return lastSendStatus_; }
    void sendEvent(const QMidiEvent& event);

    void setInstrument(int voice, int instr);
    void noteOn(int note, int voice, int velocity = 64);
    void noteOff(int note, int voice, int velocity = 64);
    void pitchWheel(int voice, int value);
    void channelAftertouch(int voice, int value);
    void polyphonicAftertouch(int note, int voice, int value);
    void controlChange(int voice, int number, int value);
    void stopAll();
    void stopAll(int voice);

    MidiPortHandles* handles;
    bool connected;

private:
    int lastSendStatus_ = 0;
};
