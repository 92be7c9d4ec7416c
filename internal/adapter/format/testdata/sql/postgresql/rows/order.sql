SET client_encoding = 'UTF8';
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('10', 'new', NULL, '1');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('11', 'it''s', NULL, '1');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('12', 'paid', NULL, '3');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('13', 'new', NULL, '4');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('14', 'paid', NULL, '4');
