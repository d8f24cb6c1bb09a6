// Long reads of a workplace on a server in the copy form give exactly the
// values the driver's rows give (whole numbers, reals to the last bit,
// texts with every kind of character, Null), hand a read they cannot give
// so back to the driver, and leave the connection ready whether they were
// read to the end or left early.
#include "data/query_rows.h"
#include "data/server_copy_read.h"
#include "support/fixture.h"
#include "support/server_cluster.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace divez {
namespace {

class ServerCopyReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DIVEZ_REQUIRE_SERVER();
        w_ = std::make_unique<test::TempWorkplace>(false, QString(), test::WorkplaceKind::Server);
        w_->Run(uR"(
CREATE TABLE 読み取り (ID bigint PRIMARY KEY, 数 bigint, 小 integer, 短 smallint, 実 double precision,
                       文 text, 可 varchar(20), 真 boolean);
INSERT INTO 読み取り VALUES
 (1, 0, 0, 0, 0, '', '', false),
 (2, -9223372036854775808, -2147483648, -32768, -0.0, 'タブ	と改行
と復帰' || chr(13) || 'と\円記号\\', 'a,b"c', true),
 (3, 9223372036854775807, 2147483647, 32767, 3.3333333333333335, '森 鷗外 𠮷', '=1+1', NULL),
 (4, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (5, 123456789, -5, 7, 1e-7, '2024-03-09', '09:00', false),
 (6, 1, 2, 3, 1.7976931348623157e308, repeat('長い文', 3000), 'x', true),
 (7, 2, 3, 4, 'NaN', 'e01:30', '', false),
 (8, 3, 4, 5, '-Infinity', '''引用''', ' 空白 ', true),
 (9, 4, 5, 6, 5e-324, chr(1) || chr(127) || 'ü', 'ß', false);
)"_s);
    }

    std::unique_ptr<test::TempWorkplace> w_;
};

// The driver's value of a column as the copy read must give it.
QVariant DriverValue(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return {};
    // Whole numbers whatever the driver's width (it gives a bigint at or
    // above zero as unsigned).
    if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong)
        return QVariant(v.toLongLong());
    return v;
}

QVariant CopyValue(const ServerCopyRead& read, int column)
{
    switch (read.KindOf(column)) {
    case ServerCopyRead::Kind::Null:
        return {};
    case ServerCopyRead::Kind::Integer:
        return QVariant(qlonglong(read.Integer(column)));
    case ServerCopyRead::Kind::Real:
        return QVariant(read.Real(column));
    case ServerCopyRead::Kind::Text:
        return QVariant(read.Text(column).toString());
    }
    return {};
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a.typeId() == b.typeId() && a == b;
}

TEST_F(ServerCopyReadTest, GivesTheDriversValuesRowByRow)
{
    const QString sql = u"SELECT * FROM 読み取り WHERE ID >= ? ORDER BY ID"_s;
    // The driver's rows first: a read of the driver still open on the
    // connection leaves it to the driver (below).
    QList<QVariantList> want;
    QStringList names;
    {
        QSqlQuery q(w_->db());
        q.setForwardOnly(true);
        ASSERT_TRUE(RunBoundQuery(q, sql, {1}));
        // The names as the driver's record has them (the server folds ID).
        for (int c = 0; c < q.record().count(); ++c)
            names << q.record().fieldName(c);
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < names.size(); ++c)
                row << DriverValue(q, c);
            want << row;
        }
    }
    ASSERT_EQ(names.size(), 8);
    ASSERT_EQ(want.size(), 9);
    ServerCopyRead read(w_->db());
    ASSERT_EQ(read.Start(sql, {1}), ServerCopyRead::Started::Reading);
    EXPECT_EQ(read.Names(), names);
    int rows = 0;
    QString failure;
    while (read.Next(&failure)) {
        ASSERT_LT(rows, want.size());
        for (int c = 0; c < 8; ++c) {
            const QVariant got = CopyValue(read, c);
            EXPECT_TRUE(SameValue(want.at(rows).at(c), got))
                << "row " << rows << " column " << c << ": " << want.at(rows).at(c).toString().toStdString() << " / "
                << got.toString().toStdString();
        }
        ++rows;
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(rows, 9);
}

TEST_F(ServerCopyReadTest, ADriversReadStillOpenKeepsItsRows)
{
    QSqlQuery q(w_->db());
    q.setForwardOnly(true);
    ASSERT_TRUE(RunBoundQuery(q, u"SELECT ID FROM 読み取り ORDER BY ID"_s, {}));
    ASSERT_TRUE(q.next());
    {
        ServerCopyRead read(w_->db());
        EXPECT_EQ(read.Start(u"SELECT * FROM 読み取り"_s, {}), ServerCopyRead::Started::UseDriver);
    }
    QList<int> ids{q.value(0).toInt()};
    while (q.next())
        ids << q.value(0).toInt();
    EXPECT_EQ(ids, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// What the copy form cannot give as the driver does is the driver's.
struct DriverCase {
    const char* label;
    const char* sql;
    bool inTransaction;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.label; }

class ServerCopyReadLeaves : public ServerCopyReadTest, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(ServerCopyReadLeaves, ToTheDriver)
{
    const DriverCase& c = GetParam();
    if (c.inTransaction) {
        ASSERT_TRUE(w_->db().transaction());
    }
    {
        ServerCopyRead read(w_->db());
        EXPECT_EQ(read.Start(QString::fromUtf8(c.sql), {}), ServerCopyRead::Started::UseDriver);
    }
    // The connection is as it was: the driver's read runs (in the
    // transaction, which nothing spoilt).
    EXPECT_EQ(w_->Scalar(u"SELECT count(*) FROM 読み取り"_s).toInt(), 9);
    if (c.inTransaction) {
        EXPECT_TRUE(w_->db().commit());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ServerCopyReadLeaves,
    ::testing::Values(DriverCase{"DateColumn", "SELECT ID, current_date FROM 読み取り", false},
                      DriverCase{"NumericColumn", "SELECT ID, 1.5::numeric FROM 読み取り", false},
                      DriverCase{"RealOfFourBytes", "SELECT ID, 1.1::real FROM 読み取り", false},
                      DriverCase{"MissingTable", "SELECT * FROM 無い表", false},
                      DriverCase{"OpenTransaction", "SELECT * FROM 読み取り", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServerCopyReadTest, LeftEarlyLeavesTheConnectionReady)
{
    w_->Run(u"INSERT INTO 読み取り (ID, 文) SELECT g, repeat('x', 200) FROM generate_series(100, 60000) AS g;"_s);
    {
        ServerCopyRead read(w_->db());
        ASSERT_EQ(read.Start(u"SELECT * FROM 読み取り ORDER BY ID"_s, {}), ServerCopyRead::Started::Reading);
        QString failure;
        ASSERT_TRUE(read.Next(&failure));
        ASSERT_TRUE(read.Next(&failure));
    }
    EXPECT_EQ(w_->Scalar(u"SELECT count(*) FROM 読み取り"_s).toInt(), 59910);
    ServerCopyRead again(w_->db());
    ASSERT_EQ(again.Start(u"SELECT ID FROM 読み取り WHERE ID = ?"_s, {60000}), ServerCopyRead::Started::Reading);
    QString failure;
    ASSERT_TRUE(again.Next(&failure));
    EXPECT_EQ(again.Integer(0), 60000);
    EXPECT_FALSE(again.Next(&failure));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

TEST_F(ServerCopyReadTest, ARefusalMetWhileReadingIsToldInJapanese)
{
    ServerCopyRead read(w_->db());
    // Fails on the server after the first rows went out.
    ASSERT_EQ(read.Start(u"SELECT ID, 10 / (5 - ID) AS q FROM generate_series(1, 9) AS ID"_s, {}),
              ServerCopyRead::Started::Reading);
    QString failure;
    int rows = 0;
    while (read.Next(&failure))
        ++rows;
    EXPECT_LT(rows, 5);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(failure.contains(u"division"_s)) << failure.toStdString();
    EXPECT_EQ(w_->Scalar(u"SELECT count(*) FROM 読み取り"_s).toInt(), 9);
}

TEST(ServerCopyReadOfAFile, IsTheDriversRead)
{
    test::FileWorkplace w;
    ServerCopyRead read(w.db());
    EXPECT_EQ(read.Start(u"SELECT 1"_s, {}), ServerCopyRead::Started::UseDriver);
}

}  // namespace
}  // namespace divez
