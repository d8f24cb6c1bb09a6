-- The ten tables of a workplace file, with their Japanese names and their
-- column order. Grids bind columns by name; exports and imports rely on
-- the order, so never reorder a column here.
--
-- Value forms: dates of the schedule tables are TEXT 'yyyy-MM-dd'; times of
-- day TEXT 'hh:mm' (a start before the base hour carries a leading 'e');
-- hours REAL; yen and counts INTEGER; yes/no -1/0. The three dates of the
-- employee ledger are free text 'yyyy/MM/dd' as typed, empty when unset.

CREATE TABLE IF NOT EXISTS 担当 (
  担当ID INTEGER PRIMARY KEY,
  担当 TEXT
);

CREATE TABLE IF NOT EXISTS 従業員情報 (
  氏名ID INTEGER PRIMARY KEY,
  氏名 TEXT DEFAULT '',
  フリガナ TEXT DEFAULT '',
  給料 INTEGER DEFAULT 0,
  時間給 INTEGER DEFAULT 0,
  残業時給 INTEGER DEFAULT 0,
  早朝時給 INTEGER DEFAULT 0,
  深夜時給 INTEGER DEFAULT 0,
  特別手当 INTEGER DEFAULT 0,
  通勤手当 INTEGER DEFAULT 0,
  定期代 INTEGER DEFAULT 0,
  厚生年金 INTEGER DEFAULT 0,
  社会保険 INTEGER DEFAULT 0,
  労働保険 INTEGER DEFAULT 0,
  住民税 INTEGER DEFAULT 0,
  税表区分 TEXT DEFAULT '甲欄',
  扶養親族 INTEGER DEFAULT 0,
  郵便番号 TEXT DEFAULT '',
  住所1 TEXT DEFAULT '',
  住所2 TEXT DEFAULT '',
  TEL TEXT DEFAULT '',
  携帯 TEXT DEFAULT '',
  メールアドレス TEXT DEFAULT '',
  生年月日 TEXT DEFAULT '',
  入社年月日 TEXT DEFAULT '',
  退社年月日 TEXT DEFAULT '',
  特記事項 TEXT DEFAULT '',
  銀行名 TEXT DEFAULT '',
  支店名 TEXT DEFAULT '',
  預金種目 TEXT DEFAULT '',
  口座番号 TEXT DEFAULT '',
  口座名義 TEXT DEFAULT '',
  退職 INTEGER DEFAULT 0,
  送信区分 INTEGER DEFAULT 0,
  愛称 TEXT DEFAULT '',
  雇用保険料率 INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS シフト表 (
  ID INTEGER PRIMARY KEY,
  日付 TEXT,
  担当ID INTEGER,
  氏名ID INTEGER DEFAULT 0,
  氏名 TEXT,
  出勤時刻 TEXT DEFAULT '00:00',
  退勤時刻 TEXT DEFAULT '00:00',
  休憩時間 INTEGER DEFAULT 0,
  勤務時間 REAL DEFAULT 0,
  残業時間 REAL DEFAULT 0,
  早朝時間 REAL DEFAULT 0,
  深夜時間 REAL DEFAULT 0,
  特別手当 INTEGER DEFAULT 0,
  通勤 INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS シフト表_日付 ON シフト表 (日付, 担当ID);
CREATE INDEX IF NOT EXISTS シフト表_氏名ID ON シフト表 (氏名ID, 日付);
-- Rows still without a duty: the screens that give them duty 0 find out
-- whether any are left without reading the whole table.
CREATE INDEX IF NOT EXISTS シフト表_担当なし ON シフト表 (担当ID) WHERE 担当ID IS NULL;

CREATE TABLE IF NOT EXISTS 出勤簿 (
  ID INTEGER PRIMARY KEY,
  日付 TEXT,
  氏名ID INTEGER,
  氏名 TEXT,
  出勤時刻 TEXT,
  退勤時刻 TEXT,
  休憩時間 INTEGER DEFAULT 0,
  勤務時間 REAL DEFAULT 0,
  残業時間 REAL DEFAULT 0,
  早朝時間 REAL DEFAULT 0,
  深夜時間 REAL DEFAULT 0,
  特別手当 INTEGER DEFAULT 0,
  通勤 INTEGER DEFAULT 0,
  担当ID INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS 出勤簿_日付 ON 出勤簿 (日付, 氏名ID);

CREATE TABLE IF NOT EXISTS 休日 (
  ID INTEGER PRIMARY KEY,
  日付 TEXT,
  氏名ID INTEGER DEFAULT 0,
  氏名 TEXT
);

CREATE TABLE IF NOT EXISTS 給料明細履歴 (
  ID INTEGER PRIMARY KEY,
  氏名ID INTEGER,
  氏名 TEXT,
  期間1 TEXT,
  期間2 TEXT,
  勤務日数 INTEGER,
  勤務時間 REAL,
  残業時間 REAL,
  早朝時間 REAL,
  深夜時間 REAL,
  時給 INTEGER,
  残業時給 INTEGER,
  早朝時給 INTEGER,
  深夜時給 INTEGER,
  基本給 INTEGER,
  残業手当 INTEGER,
  早朝手当 INTEGER,
  深夜手当 INTEGER,
  特別手当 INTEGER,
  通勤手当 INTEGER,
  厚生年金 INTEGER,
  社会保険等 INTEGER,
  所得税 INTEGER,
  調整 TEXT,
  住民税 INTEGER,
  従業員販売 INTEGER,
  調整額 INTEGER,
  支給額 INTEGER
);

-- The payment schedule keeps its own column order (its result grids read it).
CREATE TABLE IF NOT EXISTS 給料支払予定 (
  ID INTEGER PRIMARY KEY,
  氏名ID INTEGER,
  氏名 TEXT,
  期間1 TEXT,
  期間2 TEXT,
  勤務日数 INTEGER,
  勤務時間 REAL,
  残業時間 REAL,
  早朝時間 REAL,
  深夜時間 REAL,
  基本給 INTEGER,
  残業手当 INTEGER,
  早朝手当 INTEGER,
  深夜手当 INTEGER,
  特別手当 INTEGER,
  通勤手当 INTEGER,
  厚生年金 INTEGER,
  社会保険等 INTEGER,
  住民税 INTEGER,
  所得税 INTEGER,
  従業員販売 INTEGER,
  調整 TEXT,
  調整額 INTEGER,
  支給額 INTEGER,
  時給 INTEGER,
  残業時給 INTEGER,
  早朝時給 INTEGER,
  深夜時給 INTEGER
);

-- Exactly one row, supplied by the template; the programs never insert it.
CREATE TABLE IF NOT EXISTS 給料支払者 (
  会社名 TEXT,
  税率 REAL NOT NULL DEFAULT 3.063,
  残業手当 TEXT NOT NULL DEFAULT '08:00',
  深夜手当1 TEXT NOT NULL DEFAULT '22:00',
  深夜手当2 TEXT NOT NULL DEFAULT '05:00',
  早朝手当1 TEXT NOT NULL DEFAULT '05:00',
  早朝手当2 TEXT NOT NULL DEFAULT '08:00',
  特別手当1 TEXT NOT NULL DEFAULT '00:00',
  特別手当2 TEXT NOT NULL DEFAULT '00:00',
  支給額 INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS 予定表 (
  ID INTEGER PRIMARY KEY,
  日付 TEXT,
  開始時刻 TEXT,
  終了時刻 TEXT,
  内容 TEXT
);

CREATE TABLE IF NOT EXISTS 予約表 (
  ID INTEGER PRIMARY KEY,
  日付 TEXT,
  開始時刻 TEXT,
  終了時刻 TEXT,
  ご予約名 TEXT,
  最大人数 TEXT,
  最低人数 TEXT,
  座席 TEXT,
  内容 TEXT,
  ご担当者 TEXT,
  料金 TEXT,
  TEL TEXT,
  携帯 TEXT,
  住所1 TEXT,
  住所2 TEXT,
  備考 TEXT
);
