// The output port's sender for MIDI file events lives with the event record,
// so that the port classes do not depend on the MIDI file classes.
#include "midi/qmidiout.h"
#include "midifile/qmidievent.h"

void QMidiOut::sendEvent(const QMidiEvent& event) {
    if (event.type == QMidiEvent::SysEx)
        sendSysEx(QByteArray(event.data));
}
