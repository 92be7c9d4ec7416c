INSERT INTO "we""ird; DROP TABLE customer;--" ("a'b", "c]d", "e`f", "back\slash", "semi;colon", "/*x*/", "né") VALUES ('k1', '''', '\', '`', ']', ';', '*/');
INSERT INTO "we""ird; DROP TABLE customer;--" ("a'b", "c]d", "e`f", "back\slash", "semi;colon", "/*x*/", "né") VALUES ('k2', '''''', '\''', '"', '[', '--', '' || char(10));
