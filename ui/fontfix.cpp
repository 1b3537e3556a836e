#include "ui/fontfix.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QStringList>
#include <QWidget>

namespace {

// The kind of face a family name stands for, from the words such names use.
QFont::StyleHint kindOf(const QString& family) {
    // The names of the serif styles of East Asian type.
    static const char* const serifWords[] = {"Myungjo", "Mincho", "Batang", "Song", "Ming"};
    static const char* const monoWords[] = {"Mono"};
    for (const char* word : monoWords)
        if (family.contains(QLatin1String(word), Qt::CaseInsensitive))
            return QFont::Monospace;
    if (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
        !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive))
        return QFont::Serif;
    for (const char* word : serifWords)
        if (family.contains(QLatin1String(word), Qt::CaseInsensitive))
            return QFont::Serif;
    return QFont::SansSerif;
}

QString matchedFace(const QString& family) {
    return QFontInfo(QFont(family)).family();
}

// Decides, once per family, whether the system can show it and what to use
// in its place if not.
class FaceChooser {
public:
    // The installed face to use instead of family, or an empty text when the
    // family can stay: the system has it, or a substitute made for it (the
    // way a metric-compatible face stands in for a common family).
    QString replacementFor(const QString& family) {
        const auto known = replacements_.constFind(family);
        if (known != replacements_.constEnd())
            return *known;
        const QString replacement = isShown(family) ? QString() : nearestTo(family);
        replacements_.insert(family, replacement);
        return replacement;
    }

private:
    bool isShown(const QString& family) {
        if (QFontDatabase::hasFamily(family))
            return true;
        // A name nobody has is answered with the system's last resort; a
        // family that gets any other face has a substitute of its own.
        if (lastResort_.isEmpty())
            lastResort_ = matchedFace(QStringLiteral("ORV no such face"));
        return matchedFace(family) != lastResort_;
    }

    // The same family without its last words first (a family named after a
    // script or variant of another one), otherwise the system's face of the
    // same kind.
    QString nearestTo(const QString& family) {
        QStringList words = family.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        while (words.size() > 1) {
            words.removeLast();
            const QString shorter = words.join(QLatin1Char(' '));
            if (isShown(shorter))
                return matchedFace(shorter);
        }
        const QFont::StyleHint kind = kindOf(family);
        QFont generic(kind == QFont::Serif       ? QStringLiteral("serif")
                      : kind == QFont::Monospace ? QStringLiteral("monospace")
                                                 : QStringLiteral("sans-serif"));
        generic.setStyleHint(kind);
        return QFontInfo(generic).family();
    }

    QHash<QString, QString> replacements_;
    QString lastResort_;
};

} // namespace

void fitFormFonts(QWidget* root) {
    FaceChooser chooser;
    // Parents come before their children, so a child that inherits a size
    // already sees it in pixels.
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : std::as_const(widgets)) {
        // Only a font set on the widget itself; inherited ones follow it.
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = widget->font();
        const uint mask = font.resolveMask();
        bool changed = false;
        if ((mask & QFont::SizeResolved) && font.pointSizeF() > 0) {
            font.setPixelSize(qRound(font.pointSizeF()));
            changed = true;
        }
        if (mask & (QFont::FamilyResolved | QFont::FamiliesResolved)) {
            QStringList families = font.families();
            for (QString& family : families) {
                const QString replacement = chooser.replacementFor(family);
                if (!replacement.isEmpty()) {
                    family = replacement;
                    changed = true;
                }
            }
            if (changed)
                font.setFamilies(families);
        }
        if (changed)
            widget->setFont(font);
    }
}
