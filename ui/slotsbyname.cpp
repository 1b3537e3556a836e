#include "ui/slotsbyname.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace {

// The category Qt's own connection by name traces under, so a rule that
// shows or hides those lines does the same here.
Q_LOGGING_CATEGORY(lcSlotsByName, "qt.core.qmetaobject.connectslotsbyname")

// "&Class::name" or "qOverload<types>(&Class::name)", as the trace writes a
// connected signal or slot.
QByteArray connectionSignature(const char* className, const QMetaMethod& method) {
    const QByteArray signature = method.methodSignature();
    const int openParen = signature.indexOf('(');
    const bool hasParameters = openParen >= 0 && openParen < signature.size() - 2;
    QByteArray result;
    if (hasParameters)
        result +=
            "qOverload<" + signature.mid(openParen + 1, signature.size() - openParen - 2) + ">(";
    result += '&';
    result += QByteArray(className) + "::" + method.name();
    if (hasParameters)
        result += ')';
    return result;
}

// A cloned method (a signal's form without its defaulted arguments) stands
// for the full form declared just before it.
QMetaMethod originalOf(const QMetaObject* meta, int index) {
    while (index > 0 && (meta->method(index).attributes() & QMetaMethod::Cloned))
        --index;
    return meta->method(index);
}

// The signal of sender that a slot's signal part names: the exact signature,
// otherwise the first signal whose signature starts with the same name and
// parameters (the trace warns when there were several). Returns the method
// index, or -1.
int signalFor(const QObject* sender, const char* signal, const char* slot) {
    const QMetaObject* meta = sender->metaObject();
    const int exact = meta->indexOfSignal(signal);
    if (exact >= 0)
        return exact;
    const int compared = int(qstrlen(signal)) - 1; // without the closing ')'
    int found = -1;
    QList<QByteArray> compatible;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const QByteArray signature = method.methodSignature();
        if (qstrncmp(signature.constData(), signal, compared) == 0) {
            if (found < 0)
                found = i;
            compatible.append(signature);
        }
    }
    if (compatible.size() > 1)
        qCWarning(lcSlotsByName) << "QMetaObject::connectSlotsByName: Connecting slot" << slot
                                 << "with the first of the following compatible signals:"
                                 << compatible;
    return found;
}

} // namespace

void connectSlotsByObjectName(QObject* receiver) {
    if (!receiver)
        return;
    const QMetaObject* meta = receiver->metaObject();
    const QObjectList objects = receiver->findChildren<QObject*>() << receiver;

    // Where each name occurs, in the order of the objects.
    QHash<QByteArray, QList<int>> positions;
    QList<QByteArray> names;
    names.reserve(objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        names.append(objects.at(i)->objectName().toLatin1());
        if (!names.last().isEmpty())
            positions[names.last()].append(i);
    }

    for (int i = 0; i < meta->methodCount(); ++i) {
        const QByteArray slotSignature = meta->method(i).methodSignature();
        const char* slot = slotSignature.constData();
        if (!slotSignature.startsWith("on_"))
            continue;

        // An object fits when the slot name goes on with its name and an
        // underscore: every underscore after "on_" ends one candidate name.
        QList<int> candidates;
        for (int end = 4; end < slotSignature.size(); ++end) {
            if (slot[end] != '_')
                continue;
            const auto it = positions.constFind(slotSignature.mid(3, end - 3));
            if (it != positions.constEnd())
                candidates += *it;
        }
        std::sort(candidates.begin(), candidates.end());

        bool connected = false;
        for (int position : std::as_const(candidates)) {
            const QObject* sender = objects.at(position);
            const QByteArray& senderName = names.at(position);
            const char* signal = slot + senderName.size() + 4;
            const int signalIndex = signalFor(sender, signal, slot);
            if (signalIndex < 0)
                continue;
            if (!QMetaObject::connect(sender, signalIndex, receiver, i))
                continue;
            connected = true;
            const QMetaMethod signalMethod = originalOf(sender->metaObject(), signalIndex);
            qCDebug(lcSlotsByName, "%s",
                    QByteArray("QObject::connect(" + senderName + ", " +
                               connectionSignature(signalMethod.enclosingMetaObject()->className(),
                                                   signalMethod) +
                               ", " + receiver->objectName().toLatin1() + ", " +
                               connectionSignature(meta->className(), meta->method(i)) + ");")
                        .constData());
            break;
        }
        if (connected) {
            // The slot is connected; its cloned forms are not tried.
            while (meta->method(i + 1).attributes() & QMetaMethod::Cloned)
                ++i;
        } else if (!(meta->method(i).attributes() & QMetaMethod::Cloned)) {
            const int openParen = slotSignature.indexOf('(');
            if (slotSignature.lastIndexOf('_', openParen - 1) > 3)
                qCWarning(lcSlotsByName,
                          "QMetaObject::connectSlotsByName: No matching signal for %s", slot);
        }
    }
}
