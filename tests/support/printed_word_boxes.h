#pragma once

// A printed PDF read back word by word with each word's box (pdftotext
// -bbox-layout): the checks the prints must pass with real sizes
// of names and amounts. No word lies over another, none leaves its page,
// and a name is printed whole or cut with the mark "…".

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace divez::test {

struct PrintedWordBox {
    int page = 0;  // from 1
    int line = 0;  // the line of the page it belongs to, from 0
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points
    QString text;
};

struct PrintedPageSize {
    double width = 0;  // points
    double height = 0;
};

struct PrintedLayout {
    QList<PrintedPageSize> pages;
    QList<PrintedWordBox> words;
    QList<QStringList> lines;  // the words of each line, in reading order, of every page
};

inline QString UnescapePrintedXml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

inline PrintedLayout ReadPrintedLayout(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<line |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
        "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    PrintedLayout layout;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page "))) {
            layout.pages.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        if (m.captured(0).startsWith(QStringLiteral("<line "))) {
            layout.lines.append(QStringList{});
            continue;
        }
        PrintedWordBox w;
        w.page = int(layout.pages.size());
        w.line = int(layout.lines.size()) - 1;
        w.xMin = m.captured(3).toDouble();
        w.yMin = m.captured(4).toDouble();
        w.xMax = m.captured(5).toDouble();
        w.yMax = m.captured(6).toDouble();
        w.text = UnescapePrintedXml(m.captured(7));
        layout.words.append(w);
        if (!layout.lines.isEmpty())
            layout.lines.last().append(w.text);
    }
    return layout;
}

inline QString DescribeWord(const PrintedWordBox& w)
{
    return QStringLiteral("p%1 「%2」 %3-%4 × %5-%6")
        .arg(w.page)
        .arg(w.text)
        .arg(w.xMin, 0, 'f', 1)
        .arg(w.xMax, 0, 'f', 1)
        .arg(w.yMin, 0, 'f', 1)
        .arg(w.yMax, 0, 'f', 1);
}

// Pairs of words whose boxes share more than a hair (0.2 pt both ways).
inline QStringList OverlappingWords(const PrintedLayout& layout)
{
    constexpr double kHair = 0.2;
    QStringList found;
    for (qsizetype i = 0; i < layout.words.size(); ++i) {
        const PrintedWordBox& a = layout.words.at(i);
        for (qsizetype j = i + 1; j < layout.words.size(); ++j) {
            const PrintedWordBox& b = layout.words.at(j);
            if (b.page != a.page)
                continue;
            const double dx = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double dy = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (dx > kHair && dy > kHair)
                found << DescribeWord(a) + QStringLiteral(" over ") + DescribeWord(b);
        }
    }
    return found;
}

// Pairs of words side by side (sharing most of their height) closer than
// `gap` points: two amounts that read as one number.
inline QStringList TouchingWords(const PrintedLayout& layout, double gap = 1.0)
{
    QStringList found;
    for (qsizetype i = 0; i < layout.words.size(); ++i) {
        const PrintedWordBox& a = layout.words.at(i);
        for (qsizetype j = i + 1; j < layout.words.size(); ++j) {
            const PrintedWordBox& b = layout.words.at(j);
            if (b.page != a.page)
                continue;
            const double shared = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (shared < 0.5 * std::min(a.yMax - a.yMin, b.yMax - b.yMin))
                continue;
            const double apart = std::max(a.xMin, b.xMin) - std::min(a.xMax, b.xMax);
            if (apart > -0.2 && apart < gap)
                found << DescribeWord(a) + QStringLiteral(" touches ") + DescribeWord(b);
        }
    }
    return found;
}

// Words whose box reaches outside their page (`margin` points inside each
// edge: a printer's unprintable border).
inline QStringList WordsOffThePage(const PrintedLayout& layout, double margin = 0)
{
    constexpr double kHair = 0.2;
    QStringList found;
    for (const PrintedWordBox& w : layout.words) {
        if (w.page < 1 || w.page > layout.pages.size()) {
            found << DescribeWord(w);
            continue;
        }
        const PrintedPageSize& page = layout.pages.at(w.page - 1);
        if (w.xMin < margin - kHair || w.yMin < margin - kHair || w.xMax > page.width - margin + kHair ||
            w.yMax > page.height - margin + kHair)
            found << DescribeWord(w);
    }
    return found;
}

// A line's words put back together (a blank between them, as printed).
inline QStringList PrintedLineTexts(const PrintedLayout& layout)
{
    QStringList texts;
    for (const QStringList& line : layout.lines)
        texts << line.join(QLatin1Char(' '));
    return texts;
}

// How often the name is set over the lines of its cell: its start is the
// whole of a line in the cell, the rest follows on the lines below at the
// same left edge (the last one may end in the cut mark "…"). The blanks of
// a name are left out of the comparison: one may fall at a line's end.
inline int TimesSetOverLines(const PrintedLayout& layout, const QString& name)
{
    QString want = name;
    want.remove(QLatin1Char(' '));
    want.remove(QChar(0x3000));
    const QList<PrintedWordBox>& words = layout.words;
    // The words of one printed line of a cell from `first` on, joined: the
    // next word starts less than a character's width to the right.
    auto runFrom = [&](qsizetype first) {
        const PrintedWordBox& a = words.at(first);
        QString text = a.text;
        double right = a.xMax;
        const double gap = 0.8 * (a.yMax - a.yMin);
        for (bool more = true; more;) {
            more = false;
            for (const PrintedWordBox& b : words) {
                if (b.page == a.page && std::abs(b.yMin - a.yMin) < 0.5 && b.xMin > right - 0.2 &&
                    b.xMin - right < gap) {
                    text += b.text;
                    right = b.xMax;
                    more = true;
                    break;
                }
            }
        }
        return text;
    };
    int times = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const PrintedWordBox& w = words.at(i);
        QString text = runFrom(i);
        if (text.size() >= want.size() || !want.startsWith(text))
            continue;
        const PrintedWordBox* above = &w;
        while (text.size() < want.size()) {
            qsizetype next = -1;
            for (qsizetype j = 0; j < words.size(); ++j) {
                const PrintedWordBox& b = words.at(j);
                if (b.page == w.page && std::abs(b.xMin - w.xMin) < 1 && b.yMin > above->yMin + 0.5 &&
                    b.yMin < above->yMax + (above->yMax - above->yMin) && (next < 0 || b.yMin < words.at(next).yMin))
                    next = j;
            }
            if (next < 0)
                break;
            const QString line = runFrom(next);
            if (want.startsWith(text + line)) {
                text += line;
                above = &words.at(next);
                continue;
            }
            if (line.endsWith(QChar(0x2026)) && want.startsWith(text + line.chopped(1)))
                text = want;
            break;
        }
        if (text == want)
            ++times;
    }
    return times;
}

// How often the name stands on a line whole, as a start of it followed by
// the cut mark "…", or set over the lines of its cell.
inline int TimesWholeOrCut(const PrintedLayout& layout, const QString& name)
{
    int times = TimesSetOverLines(layout, name);
    for (const QString& line : PrintedLineTexts(layout)) {
        if (line.contains(name)) {
            times += int(line.count(name));
            continue;
        }
        const qsizetype mark = line.indexOf(QChar(0x2026));
        if (mark < 0)
            continue;
        // The longest start of the name just before the mark.
        for (qsizetype n = std::min<qsizetype>(name.size(), mark); n >= 2; --n) {
            QString start = name.left(n);
            while (start.endsWith(QLatin1Char(' ')) || start.endsWith(QChar(0x3000)))
                start.chop(1);
            if (line.mid(mark - start.size(), start.size()) == start) {
                ++times;
                break;
            }
        }
    }
    return times;
}

// Words of digits and commas that are not one amount grouped by thousands
// ("38,84922,675,669"): two amounts printed against each other.
inline QStringList AmountsRunTogether(const PrintedLayout& layout)
{
    static const QRegularExpression figures(QStringLiteral("^-?[0-9,]+$"));
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*$"));
    QStringList found;
    for (const PrintedWordBox& w : layout.words) {
        if (w.text.contains(QLatin1Char(',')) && figures.match(w.text).hasMatch() && !grouped.match(w.text).hasMatch())
            found << DescribeWord(w);
    }
    return found;
}

// Every word of the document, on all pages, in reading order.
inline QStringList PrintedWordTexts(const PrintedLayout& layout)
{
    QStringList texts;
    for (const PrintedWordBox& w : layout.words)
        texts << w.text;
    return texts;
}

}  // namespace divez::test
