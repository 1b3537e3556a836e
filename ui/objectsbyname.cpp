/*
 * One recursive findChildren call supplies the descendants, root itself excluded; the contains
 * test keeps later duplicates from replacing the first entry.
 */
#include "ui/objectsbyname.h"

QHash<QString, QObject*> objectsByName(const QObject* root) {
    QHash<QString, QObject*> objects;
    const QList<QObject*> all = root->findChildren<QObject*>();
    for (QObject* object : all)
        if (!object->objectName().isEmpty() && !objects.contains(object->objectName()))
            objects.insert(object->objectName(), object);
    return objects;
}
