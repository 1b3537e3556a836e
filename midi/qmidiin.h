#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <CoreMIDI/CoreMIDI.h>

struct MidiPortHandles;

// Input connection to one MIDI source; every received packet becomes one
// midiMessageReceived signal, emitted on the MIDI receive thread.
class QMidiIn : public QObject {
    Q_OBJECT
public:
    explicit QMidiIn(QObject* parent = nullptr);
    ~QMidiIn() override;

    static QMap<QString, QString> devices();
    bool connect(int index);
    void disconnect();
    // True while open and the connected source is still one of the system's
    // sources (a replug gives the same port a new endpoint).
    bool endpointListed() const;

    static void midiInputCallback(const MIDIPacketList* list, void* readProcRefCon,
                                  void* srcConnRefCon);

    bool connected;
    MidiPortHandles* handles;

signals:
    void midiMessageReceived(const QByteArray& message);
};
