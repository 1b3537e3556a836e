// Builds one PDF manual from its Markdown source: manualtool --font FAMILY
// [--title TITLE] SOURCE.md OUTPUT.pdf. Runs at build time on the offscreen
// platform, so no display is needed. It stops with an error when the font
// family is not installed, rather than write a PDF without its glyphs.

#include <QAbstractTextDocumentLayout>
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
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>

#include <memory>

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
            // A table that runs on to the next page repeats its header row there.
            format.setHeaderRowCount(1);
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

// The page of the laid-out document on which the block's first line stands.
// The layout moves a line that does not fit a page to the next one without
// moving its block, so the block's own position is not enough.
int pageOfBlock(const QTextDocument& document, const QTextBlock& block) {
    qreal top = document.documentLayout()->blockBoundingRect(block).top();
    if (block.layout()->lineCount() > 0)
        top += block.layout()->lineAt(0).y();
    return int(top / document.pageSize().height());
}

// A copy of the document laid out on the writer's pages the way
// QTextDocument::print lays out what it prints: the writer is the paint
// device, and the root frame gets margins of 2 cm at the screen's resolution.
std::unique_ptr<QTextDocument> pagedCopy(const QTextDocument& document, QPagedPaintDevice* writer) {
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(writer);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 100;
    const qreal dpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 100;
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setLeftMargin(int((2 / 2.54) * dpiX));
    root.setRightMargin(int((2 / 2.54) * dpiX));
    root.setTopMargin(int((2 / 2.54) * dpiY));
    root.setBottomMargin(int((2 / 2.54) * dpiY));
    copy->rootFrame()->setFrameFormat(root);
    copy->setPageSize(QSizeF(writer->width(), writer->height()));
    return copy;
}

void breakBefore(QTextBlock block) {
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
}

// The heading of a table: the block right before it or the one before that,
// if it is a heading and lies on the given page of the copy.
QTextBlock headingAbove(const QTextDocument& copy, QTextBlock before, int page) {
    for (int step = 0; step < 2 && before.isValid(); ++step, before = before.previous()) {
        if (before.blockFormat().headingLevel() > 0)
            return pageOfBlock(copy, before) == page ? before : QTextBlock();
    }
    return QTextBlock();
}

bool breaksBefore(const QTextFormat& format) {
    return format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore;
}

// Finds one place where a page ends badly in the laid-out copy and starts a
// new page in the document there: a heading whose text begins on the next
// page, or a heading left behind by the table it introduces. Returns false
// when there is none.
bool mendOnePageBreak(QTextDocument& document, const QTextDocument& copy) {
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || !block.next().isValid())
            continue;
        if (breaksBefore(block.blockFormat()))
            continue;
        if (pageOfBlock(copy, block) != pageOfBlock(copy, block.next())) {
            breakBefore(document.findBlock(block.position()));
            return true;
        }
    }
    // A table that does not fit below its heading starts a new page, as the
    // layout keeps a header row with the table's first row; its heading, with
    // the line that introduces the table, goes along.
    QList<QTextFrame*> frames{copy.rootFrame()};
    for (int i = 0; i < frames.size(); ++i) {
        frames += frames[i]->childFrames();
        auto* table = qobject_cast<QTextTable*>(frames[i]);
        if (!table)
            continue;
        const QTextBlock before = copy.findBlock(table->firstPosition()).previous();
        if (!before.isValid())
            continue;
        const int beforePage = pageOfBlock(copy, before);
        if (beforePage == pageOfBlock(copy, table->cellAt(0, 0).firstCursorPosition().block()))
            continue;
        const QTextBlock heading = headingAbove(copy, before, beforePage);
        if (heading.isValid() && !breaksBefore(heading.blockFormat())) {
            breakBefore(document.findBlock(heading.position()));
            return true;
        }
    }
    return false;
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

    QFont font(family, 11);
    // No ligatures: the PDF maps a glyph back to text only through the font's
    // character map, where a ligature of "f" and "i" stands for the single
    // sign U+FB01 and one of "t" and "i" for nothing at all, so search and
    // copy would miss those words while the page looks right. Qt forms no
    // ligatures in text with letter spacing, since it cannot space the
    // letters inside one; the spacing used, 1/64 of a percent of each advance
    // (the finest step Qt keeps), moves nothing visibly and keeps the lines
    // and pages as they are. Headings, code and tables take it over from the
    // document's font.
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + 1.0 / 64);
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
        // Each mend moves text to a later page, so this ends; the bound only
        // guards against a document that never settles.
        for (int round = 0; round < 200; ++round)
            if (!mendOnePageBreak(document, *pagedCopy(document, &writer)))
                break;
        document.print(&writer);
    }
    if (!output.commit())
        return fail(QString("cannot write %1: %2").arg(output.fileName(), output.errorString()));
    return 0;
}
