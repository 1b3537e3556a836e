/*
 * Indexes the control rows by status and controller number on first use, then answers every lookup
 * from that index.
 */
#include "controlmodel/readbacktable.h"

#include <QDebug>

const QHash<int, const ControlRow*>& readBackTable() {
    static const QHash<int, const ControlRow*> table = [] {
        QHash<int, const ControlRow*> result;
        for (const ControlRow& row : controlTable()) {
            const DeviceProtocol::Parameter* entry = row.protocolEntry;
            if (!entry || entry->controller < 0) {
                qWarning() << "Read-back: no parameter or no control for" << row.objectName
                           << row.parameter;
                continue;
            }
            // The hash keeps pointers into controlTable()'s list, so that list must not change
            // afterwards; if two rows shared a key, the later would replace the earlier.
            result.insert(readBackKey(entry->status(), entry->controller), &row);
        }
        return result;
    }();
    return table;
}

const ControlRow* readBackRow(int status, int controller) {
    return readBackTable().value(readBackKey(status, controller), nullptr);
}
