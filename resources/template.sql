-- The fixed rows every workplace file starts with.
INSERT INTO 担当 (担当ID, 担当) VALUES (0, '指定なし');
INSERT INTO 給料支払者 (会社名, 税率, 残業手当, 深夜手当1, 深夜手当2, 早朝手当1,
                        早朝手当2, 特別手当1, 特別手当2, 支給額)
  VALUES ('', 3.063, '08:00', '22:00', '05:00', '05:00', '08:00', '00:00', '00:00', 0);
