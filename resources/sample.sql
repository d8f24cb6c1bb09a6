-- A small believable workplace for trying the programs: a café with eight
-- staff and three duties. Dated rows cover the month in which the file is
-- generated, so today's panel has shifts to show.

UPDATE 給料支払者 SET 会社名 = 'カフェ・サンプル', 税率 = 3.063;

INSERT INTO 担当 (担当ID, 担当) VALUES (1, 'ホール'), (2, 'キッチン'), (3, 'レジ');

INSERT INTO 従業員情報 (氏名ID, 氏名, フリガナ, 給料, 時間給, 残業時給, 早朝時給, 深夜時給,
  特別手当, 通勤手当, 定期代, 厚生年金, 社会保険, 労働保険, 住民税, 税表区分, 扶養親族,
  郵便番号, 住所1, 住所2, TEL, 携帯, メールアドレス, 生年月日, 入社年月日, 退社年月日,
  特記事項, 銀行名, 支店名, 預金種目, 口座番号, 口座名義, 退職, 送信区分, 愛称, 雇用保険料率)
VALUES
 (1, '山田　太郎', 'ヤマダ　タロウ', 250000, 0, 1875, 375, 375, 0, 0, 12000, 22875, 12475, 0, 9800, '甲欄', 2,
  '150-0001', '東京都渋谷区神宮前1-2-3', 'サンプルハイツ101', '03-1234-5678', '090-1111-2222', 'yamada@example.com',
  '1978/04/12', '2010/04/01', '', '店長', 'みずほ銀行', '渋谷支店', '普通', '1234567', 'ヤマダ　タロウ', 0, -1, '山田', 6),
 (2, '佐藤　花子', 'サトウ　ハナコ', 0, 1100, 1375, 1375, 1375, 0, 400, 0, 0, 0, 0, 0, '甲欄', 0,
  '151-0051', '東京都渋谷区千駄ヶ谷2-4-6', '', '03-2345-6789', '080-2222-3333', 'sato@example.com',
  '1995/09/03', '2019/06/15', '', '', '三井住友銀行', '新宿支店', '普通', '2345678', 'サトウ　ハナコ', 0, -1, '花子', 6),
 (3, '鈴木　一郎', 'スズキ　イチロウ', 0, 1150, 1438, 1438, 1438, 0, 500, 0, 0, 0, 0, 0, '甲欄', 1,
  '160-0022', '東京都新宿区新宿3-1-1', 'メゾン新宿205', '03-3456-7890', '070-3333-4444', 'suzuki@example.com',
  '1988/01/22', '2016/10/01', '', 'キッチン責任者', 'ゆうちょ銀行', '〇一八支店', '普通', '3456789', 'スズキ　イチロウ', 0, -1, '一郎', 6),
 (4, '高橋　美咲', 'タカハシ　ミサキ', 0, 1050, 1313, 1313, 1313, 0, 300, 0, 0, 0, 0, 0, '乙欄', 0,
  '150-0002', '東京都渋谷区渋谷4-5-6', '', '', '090-4444-5555', 'takahashi@example.com',
  '2003/07/30', '2023/04/01', '', '学生', 'りそな銀行', '渋谷支店', '普通', '4567890', 'タカハシ　ミサキ', 0, -1, '美咲', 6),
 (5, '田中　健太', 'タナカ　ケンタ', 0, 1100, 1375, 1375, 1375, 0, 450, 0, 0, 0, 0, 0, '甲欄', 0,
  '164-0001', '東京都中野区中野5-6-7', '', '03-5678-9012', '080-5555-6666', 'tanaka@example.com',
  '1999/11/11', '2021/02/01', '', '', '三菱UFJ銀行', '中野支店', '普通', '5678901', 'タナカ　ケンタ', 0, -1, '健太', 6),
 (6, '伊藤　由美', 'イトウ　ユミ', 0, 1080, 1350, 1350, 1350, 0, 350, 0, 0, 0, 0, 0, '甲欄', 1,
  '166-0002', '東京都杉並区高円寺北1-2-3', '', '03-6789-0123', '090-6666-7777', 'ito@example.com',
  '1984/02/29', '2018/08/20', '', '', 'みずほ銀行', '高円寺支店', '普通', '6789012', 'イトウ　ユミ', 0, -1, '由美', 6),
 (7, '渡辺　翔', 'ワタナベ　ショウ', 0, 1200, 1500, 1500, 1500, 0, 600, 0, 0, 0, 0, 0, '甲欄', 0,
  '157-0062', '東京都世田谷区南烏山6-7-8', '', '', '070-7777-8888', 'watanabe@example.com',
  '1997/05/05', '2022/11/01', '', '夜間担当', '楽天銀行', '第一営業支店', '普通', '7890123', 'ワタナベ　ショウ', 0, -1, '翔', 6),
 (8, '中村　さくら', 'ナカムラ　サクラ', 0, 1050, 1313, 1313, 1313, 0, 300, 0, 0, 0, 0, 0, '甲欄', 0,
  '154-0004', '東京都世田谷区太子堂2-3-4', '', '03-8901-2345', '080-8888-9999', 'nakamura@example.com',
  '1992/03/20', '2015/04/01', '2024/03/31', '2024年3月退職', 'みずほ銀行', '三軒茶屋支店', '普通', '8901234', 'ナカムラ　サクラ', -1, 0, 'さくら', 6);

-- Shift patterns with their hours worked out under the template's rules
-- (early 05:00-08:00, late night 22:00-05:00, overtime after 8 hours,
-- 15-minute unit): start, end, break, worked, overtime, early, late night.
CREATE TEMP TABLE sample_pattern (
  名前 TEXT PRIMARY KEY, 出勤 TEXT, 退勤 TEXT, 休憩 INTEGER,
  勤務 REAL, 残業 REAL, 早朝 REAL, 深夜 REAL);
INSERT INTO sample_pattern VALUES
 ('早番', '07:00', '15:00', 60, 7.0, 0, 1.0, 0),
 ('日勤', '09:00', '17:00', 60, 7.0, 0, 0, 0),
 ('中番', '11:00', '19:00', 60, 7.0, 0, 0, 0),
 ('遅番', '17:00', '22:00', 0, 5.0, 0, 0, 0),
 ('夜番', '18:00', '23:00', 0, 5.0, 0, 0, 1.0),
 ('通し', '09:00', '19:00', 60, 9.0, 1.0, 0, 0);

INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間,
                      勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤)
SELECT '1999-01-01', NULL, 0, 名前, 出勤, 退勤, 休憩, 勤務, 残業, 早朝, 深夜, 0, 1
  FROM sample_pattern ORDER BY 出勤, 退勤;

-- Weekday templates: 2000-01-01 is Monday's template ... 2000-01-07 Sunday's.
CREATE TEMP TABLE sample_week (曜日 INTEGER, 担当ID INTEGER, 氏名ID INTEGER, 名前 TEXT);
INSERT INTO sample_week VALUES
 (1, 1, 2, '日勤'), (1, 2, 3, '早番'), (1, 3, 4, '遅番'), (1, 1, 1, '通し'),
 (2, 1, 2, '日勤'), (2, 2, 3, '早番'), (2, 3, 5, '中番'), (2, 2, 7, '夜番'),
 (3, 1, 6, '日勤'), (3, 2, 3, '早番'), (3, 3, 4, '遅番'), (3, 1, 1, '通し'),
 (4, 1, 2, '日勤'), (4, 2, 7, '中番'), (4, 3, 5, '遅番'), (4, 2, 3, '早番'),
 (5, 1, 6, '日勤'), (5, 2, 3, '早番'), (5, 3, 4, '遅番'), (5, 2, 7, '夜番'), (5, 1, 1, '通し'),
 (6, 1, 2, '通し'), (6, 2, 7, '早番'), (6, 3, 5, '中番'), (6, 1, 4, '遅番'), (6, 2, 0, '夜番'),
 (7, 1, 6, '中番'), (7, 2, 7, '早番'), (7, 3, 5, '日勤'), (7, 1, 4, '遅番');

INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間,
                      勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤)
SELECT printf('2000-01-%02d', w.曜日), w.担当ID, w.氏名ID,
       (SELECT 氏名 FROM 従業員情報 e WHERE e.氏名ID = w.氏名ID AND w.氏名ID <> 0),
       p.出勤, p.退勤, p.休憩, p.勤務, p.残業, p.早朝, p.深夜, 0, 1
  FROM sample_week w JOIN sample_pattern p ON p.名前 = w.名前
 ORDER BY w.曜日, p.出勤;

-- Every day of the current month from the weekday templates, and of the
-- month before when today is its first day: the attendance below goes up
-- to yesterday, so on the 1st it lies wholly in the month that just ended
-- and a sample of this month alone would hold none.
CREATE TEMP TABLE sample_day (日付 TEXT, 曜日 INTEGER);
WITH RECURSIVE d(x) AS (
  SELECT date('now', 'localtime', '-1 day', 'start of month')
  UNION ALL
  SELECT date(x, '+1 day') FROM d
   WHERE x < date('now', 'localtime', 'start of month', '+1 month', '-1 day'))
INSERT INTO sample_day SELECT x, ((CAST(strftime('%w', x) AS INTEGER) + 6) % 7) + 1 FROM d;

INSERT INTO シフト表 (日付, 担当ID, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間,
                      勤務時間, 残業時間, 早朝時間, 深夜時間, 特別手当, 通勤)
SELECT d.日付, t.担当ID, t.氏名ID, t.氏名, t.出勤時刻, t.退勤時刻, t.休憩時間,
       t.勤務時間, t.残業時間, t.早朝時間, t.深夜時間, t.特別手当, t.通勤
  FROM sample_day d JOIN シフト表 t ON t.日付 = printf('2000-01-%02d', d.曜日)
 ORDER BY d.日付, t.出勤時刻, t.ID;

-- Requested days off, and the matching shifts left undecided.
INSERT INTO 休日 (日付, 氏名ID, 氏名)
SELECT 日付, 2, '佐藤　花子' FROM sample_day WHERE CAST(strftime('%d', 日付) AS INTEGER) IN (12, 26)
UNION ALL
SELECT 日付, 4, '高橋　美咲' FROM sample_day WHERE CAST(strftime('%d', 日付) AS INTEGER) IN (8, 22);
UPDATE シフト表 SET 氏名ID = 0, 氏名 = NULL
 WHERE 日付 > '2000-01-07'
   AND EXISTS (SELECT 1 FROM 休日 h WHERE h.日付 = シフト表.日付 AND h.氏名ID = シフト表.氏名ID);

-- Attendance as clocked for the days up to yesterday, a few
-- minutes off the plan as real clocking is.
INSERT INTO 出勤簿 (日付, 氏名ID, 氏名, 出勤時刻, 退勤時刻, 休憩時間, 勤務時間, 残業時間,
                    早朝時間, 深夜時間, 特別手当, 通勤, 担当ID)
SELECT s.日付, s.氏名ID, s.氏名, s.出勤時刻, s.退勤時刻, s.休憩時間, s.勤務時間, s.残業時間,
       s.早朝時間, s.深夜時間, 0, 1, 0
  FROM シフト表 s
 WHERE s.日付 > '2000-01-07' AND s.氏名ID <> 0
   AND s.日付 < date('now', 'localtime')
 ORDER BY s.日付, s.出勤時刻, s.ID;

-- The schedule book: a few dated entries and two weekly ones.
INSERT INTO 予定表 (日付, 開始時刻, 終了時刻, 内容)
SELECT date('now', 'localtime', 'start of month', '+2 days'), '10:00', '11:00', '食品衛生講習'
UNION ALL SELECT date('now', 'localtime'), '15:00', '16:00', '業者打合せ（コーヒー豆）'
UNION ALL SELECT date('now', 'localtime', 'start of month', '+14 days'), '20:00', '21:00', '月次棚卸し'
UNION ALL SELECT date('now', 'localtime', 'start of month', '+24 days'), '09:30', '10:00', '給与締め'
UNION ALL SELECT '2000-01-03', '09:00', '09:15', '朝礼（毎週月曜）'
UNION ALL SELECT '2000-01-07', '21:30', '22:00', '週末の発注確認（毎週金曜）';

-- The reservation book.
INSERT INTO 予約表 (日付, 開始時刻, 終了時刻, ご予約名, 最大人数, 最低人数, 座席, 内容,
                    ご担当者, 料金, TEL, 携帯, 住所1, 住所2, 備考)
SELECT date('now', 'localtime'), '12:00', '13:30', '小林', '6', '4', '奥のテーブル', 'ランチコース',
       '佐藤', '18000', '03-1111-0000', '', '', '', 'アレルギー：えび'
UNION ALL SELECT date('now', 'localtime', '+1 day'), '18:30', '20:30', '加藤', '10', '8', '貸切席', '歓迎会',
       '山田', '50000', '', '090-1234-0000', '', '', '誕生日ケーキ持込み'
UNION ALL SELECT date('now', 'localtime', 'start of month', '+19 days'), '15:00', '16:00', '吉田', '2', '', 'カウンター',
       'ケーキセット', '伊藤', '2400', '', '080-0000-1111', '', '', '';

DROP TABLE sample_pattern;
DROP TABLE sample_week;
DROP TABLE sample_day;
