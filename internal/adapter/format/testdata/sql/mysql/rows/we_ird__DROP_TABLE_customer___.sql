SET NAMES utf8mb4;
SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');
INSERT INTO `we"ird; DROP TABLE customer;--` (`a'b`, `c]d`, `e``f`, `back\slash`, `semi;colon`, `/*x*/`, `né`) VALUES ('k1', '''', '\\', '`', ']', ';', '*/');
INSERT INTO `we"ird; DROP TABLE customer;--` (`a'b`, `c]d`, `e``f`, `back\slash`, `semi;colon`, `/*x*/`, `né`) VALUES ('k2', '''''', '\\''', '"', '[', '--', '\n');
