SET client_encoding = 'UTF8';
INSERT INTO "we""ird; DROP TABLE customer;--" ("a'b", "c]d", "e`f", "back\slash", "semi;colon", "/*x*/", "né") VALUES ('k1', '''', E'\\', '`', ']', ';', '*/');
INSERT INTO "we""ird; DROP TABLE customer;--" ("a'b", "c]d", "e`f", "back\slash", "semi;colon", "/*x*/", "né") VALUES ('k2', '''''', E'\\''', '"', '[', '--', E'\n');
