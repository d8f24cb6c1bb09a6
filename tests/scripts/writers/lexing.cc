// What is code, what is a comment and what is a string.
#include <QSaveFile>

// file.open(QIODevice::WriteOnly) in a comment
/* QSaveFile inComment(path);
   std::ofstream alsoInComment(path); */

void Lexing(const QString& path, QFile& file)
{
    const QString site = u"https://example.jp/"_s; QSaveFile afterAddress(site);  // writes: QSaveFile
    const int many = 1'000'000; QSaveFile afterSeparator(path);  // writes: QSaveFile
    const QChar quote = u'"'; QSaveFile afterQuote(path);  // writes: QSaveFile
    const QString escaped = u"\"QSaveFile s(p);\""_s; QSaveFile afterEscape(path);  // writes: QSaveFile
    Caution(nullptr, u"QSaveFile や fopen(name, \"w\") は文字列の中"_s);
    const char* raw = R"x(QSaveFile s(p); )" fopen(p, "w"))x";
    const QString mark = u"//"_s; file.open(QIODevice::Append);  // writes: open for writing
    void Declared(QSaveFile& target);
    model.Append(row);
    ReadingEdit::Kind::Append;
    text.truncate(3);
    list.resize(4);
    connect(label, &QLabel::linkActivated, this, [] {});
    dialog.open();
    print_.open(PayMode() ? QStringLiteral("給料袋") : QStringLiteral("賞与袋"), error);
    open("DialogPrintS1");
    auto canvas = open(documentName, &error);
}
