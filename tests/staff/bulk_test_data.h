#pragma once

// The workplace the bulk shift tests work on: three duties, five employees
// (one retired) and shifts of every kind in and around May 2024.

#include "ui/messages.h"
#include "workplace_sql.h"
#include "support/fixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace divez::test {

// Shift rows by their ID:
//   1 05-01 duty 1 山田太郎(1)    2 05-01 duty 2 佐藤花子(2)
//   3 05-02 duty 1 undecided     4 05-02 duty 2 undecided
//   5 05-03 duty 1 鈴木退職(5, retired)   6 05-03 duty 1 消えた人(9, deleted)
//   7 05-10 duty 1 山田太郎       8 06-01 duty 1 山田太郎 (after the period)
//   9 05-04 no duty 佐藤花子
//   20 template Mon duty 1 山田太郎, 21 template Wed duty 1 undecided,
//   22 template Sun duty 2 山田太郎, 23 template Tue duty 1 消えた人
//   30 basic shift without duty "早番"
inline void SeedBulkShifts(const TempWorkplace& w)
{
    w.Run(QStringLiteral(
        "INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, 'キッチン');"
        "INSERT INTO 従業員情報 (氏名ID, 氏名, 退職) VALUES (1, '山田太郎', 0), (2, '佐藤花子', 0),"
        " (3, '田中', 0), (4, '田中一郎', 0), (5, '鈴木退職', -1);"
        "INSERT INTO シフト表 (ID, 日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻) VALUES"
        " (1, '2024-05-01', 1, 1, '山田太郎', '09:00', '17:00'),"
        " (2, '2024-05-01', 2, 2, '佐藤花子', '10:00', '18:00'),"
        " (3, '2024-05-02', 1, 0, NULL, '09:00', '13:00'),"
        " (4, '2024-05-02', 2, 0, NULL, '13:00', '17:00'),"
        " (5, '2024-05-03', 1, 5, '鈴木退職', '09:00', '17:00'),"
        " (6, '2024-05-03', 1, 9, '消えた人', '11:00', '15:00'),"
        " (7, '2024-05-10', 1, 1, '山田太郎', '09:00', '17:00'),"
        " (8, '2024-06-01', 1, 1, '山田太郎', '09:00', '17:00'),"
        " (9, '2024-05-04', NULL, 2, '佐藤花子', '09:00', '12:00'),"
        " (20, '2000-01-01', 1, 1, '山田太郎', '09:00', '17:00'),"
        " (21, '2000-01-03', 1, 0, NULL, '09:00', '17:00'),"
        " (22, '2000-01-07', 2, 1, '山田太郎', '09:00', '17:00'),"
        " (23, '2000-01-02', 1, 9, '消えた人', '09:00', '17:00'),"
        " (30, '1999-01-01', NULL, 0, '早番', '06:00', '10:00');"));
}

// The IDs of the rows a query returns, in ID order.
inline QList<int> RowIds(const TempWorkplace& w, const QString& where)
{
    QList<int> ids;
    QSqlQuery q(w.db());
    q.exec(QStringLiteral("SELECT ID FROM シフト表 WHERE ") + where + QStringLiteral(" ORDER BY ID"));
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// Types a text the way the input method hands over a converted word: the
// word shown composed, then one commit (QTest's key clicks carry only
// Latin-1 characters). Composed first as every input method does: a commit
// alone of a word another box's composition ended with would be taken for
// the input method's repeat of it.
inline void CommitText(QLineEdit* edit, const QString& text)
{
    QInputMethodEvent compose(text, {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0,
                                                                  int(text.size()), QVariant())});
    QApplication::sendEvent(edit, &compose);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Makes the database refuse every change of シフト表.
inline void RefuseShiftChanges(const TempWorkplace& w)
{
    RefuseOn(w, QStringLiteral("refuse_update"), QStringLiteral("UPDATE"), QStringLiteral("シフト表"),
             QStringLiteral("refused"));
    RefuseOn(w, QStringLiteral("refuse_delete"), QStringLiteral("DELETE"), QStringLiteral("シフト表"),
             QStringLiteral("refused"));
}

// Answers every message box instead of a person: records title and text,
// answers questions from a queue (Yes when it is empty).
class MessageRecorder {
public:
    MessageRecorder()
    {
        previous_ = SetMessageHandler([this](QWidget*, const MessageRequest& r) {
            titles << r.title;
            texts << r.text;
            icons << r.icon;
            defaults << r.defaultButton;
            if (r.buttons & QMessageBox::Yes) {
                const bool yes = answers.isEmpty() ? true : answers.takeFirst();
                return yes ? QMessageBox::Yes : QMessageBox::No;
            }
            return QMessageBox::Ok;
        });
    }
    ~MessageRecorder() { SetMessageHandler(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QStringList titles;
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButton> defaults;  // as asked, NoButton where the box chooses
    QList<bool> answers;

private:
    MessageHandler previous_;
};

}  // namespace divez::test
