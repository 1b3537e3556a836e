#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The first object of each object name below root, found in one walk of the
// tree; a name that no object below root has is not in it. Cheaper than one
// findChild per name when many controls are looked up at once.
QHash<QString, QObject*> objectsByName(const QObject* root);
