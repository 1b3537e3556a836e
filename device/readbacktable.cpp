#include "device/readbacktable.h"

#include "controlmodel/controltable.h"
#include "device/midicontroller.h"
#include "protocol/deviceprotocol.h"
#include "ui/objectsbyname.h"

#include <QDebug>
#include <QWidget>

QMap<int, QWidget*> buildReadBackTable(const QObject* root, const MidiController& sender) {
    // The controls name the parameter each of them sends; the sender's tables
    // give the controller number under which the device reports it back.
    QMap<int, QWidget*> table;
    // One walk over the tree instead of a search per control.
    const QHash<QString, QObject*> objects = objectsByName(root);
    const QList<ControlRow>& rows = controlTable();
    for (const ControlRow& row : rows) {
        const bool equaliser = row.channel == DeviceProtocol::kEqualiserChannel;
        const int controller =
            (equaliser ? sender.eqControlMap : sender.controlMap).value(row.parameter, -1);
        auto* control = qobject_cast<QWidget*>(objects.value(row.objectName));
        if (controller < 0 || !control) {
            qWarning() << "Read-back: no parameter or no control for" << row.objectName
                       << row.parameter;
            continue;
        }
        table.insert(readBackKey(DeviceProtocol::statusOf(row.channel), controller), control);
    }
    return table;
}
