// Builds one PDF manual from its Markdown source: manualtool --font FAMILY
// [--title TITLE] SOURCE.md OUTPUT.pdf. Runs at build time on the offscreen
// platform, so no display is needed. It stops with an error when the font
// family is not installed, rather than write a PDF without its glyphs.

#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>

namespace {

int fail(const QString& message) {
    QTextStream(stderr) << "manualtool: " << message << Qt::endl;
    return 1;
}

// Gives every table of the document room to breathe: full width, padded
// cells, one thin grid line and a shaded header row.
void styleTables(QTextFrame* frame) {
    const QList<QTextFrame*> children = frame->childFrames();
    for (QTextFrame* child : children) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setCellPadding(4);
            format.setCellSpacing(0);
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(150, 150, 150));
            format.setTopMargin(4);
            format.setBottomMargin(10);
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCharFormat header = cell.format();
                header.setBackground(QColor(230, 230, 230));
                cell.setFormat(header);
            }
        }
        styleTables(child);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Only fonts and a paint device are needed, never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("manualtool");

    QCommandLineParser parser;
    parser.setApplicationDescription("Builds a PDF manual from its Markdown source.");
    parser.addHelpOption();
    const QCommandLineOption fontOption("font", "Font family of the text.", "family");
    const QCommandLineOption titleOption("title", "Title in the PDF's properties.", "title");
    parser.addOption(fontOption);
    parser.addOption(titleOption);
    parser.addPositionalArgument("source", "Markdown source of the manual.");
    parser.addPositionalArgument("output", "PDF file to write.");
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2 || !parser.isSet(fontOption))
        return fail("usage: manualtool --font FAMILY [--title TITLE] SOURCE.md OUTPUT.pdf");
    const QString family = parser.value(fontOption);
    if (!QFontDatabase::families().contains(family))
        return fail(QString("the font family \"%1\" is not installed").arg(family));

    QFile source(arguments.at(0));
    if (!source.open(QIODevice::ReadOnly))
        return fail(QString("cannot read %1: %2").arg(source.fileName(), source.errorString()));
    const QString markdown = QString::fromUtf8(source.readAll());

    const QFont font(family, 11);
    if (QFontInfo(font).family() != family)
        return fail(QString("the font family \"%1\" cannot be used").arg(family));

    QTextDocument document;
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    styleTables(document.rootFrame());
    // A little more room between lines, which CJK text in particular needs.
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(120, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);

    // Written under a temporary name and renamed when complete, so a failed
    // run never leaves a half-written manual behind for the build to pick up.
    QSaveFile output(arguments.at(1));
    if (!output.open(QIODevice::WriteOnly))
        return fail(QString("cannot write %1: %2").arg(output.fileName(), output.errorString()));
    {
        QPdfWriter writer(&output);
        writer.setTitle(parser.value(titleOption));
        writer.setCreator("ORV Tool manual builder");
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        document.print(&writer);
    }
    if (!output.commit())
        return fail(QString("cannot write %1: %2").arg(output.fileName(), output.errorString()));
    return 0;
}
