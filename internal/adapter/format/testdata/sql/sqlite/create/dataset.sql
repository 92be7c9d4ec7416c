CREATE TABLE "customer" (
  "id" integer NOT NULL,
  "name" varchar(40) NOT NULL,
  "note" text,
  "score" decimal(5,2),
  "joined" date,
  "code" varchar(36),
  PRIMARY KEY ("id"),
  UNIQUE ("code"),
  CHECK ("score" >= 0 AND "score" <= 100)
);
INSERT INTO "customer" ("id", "name", "note", "score", "joined", "code") VALUES ('1', 'O''Brien', NULL, '12.50', '2024-02-29', '6f1c2a80-0b7e-4c59-9a43-5e2f1d9b7a10');
INSERT INTO "customer" ("id", "name", "note", "score", "joined", "code") VALUES ('2', 'C:\temp\new', 'line one' || char(10) || 'line two' || char(13) || char(10) || 'end', '0', '1999-12-31', '0e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a');
INSERT INTO "customer" ("id", "name", "note", "score", "joined", "code") VALUES ('3', 'Zoë $(x) 	 tab', 'bad � bytes; DROP TABLE customer;--', '100', '2000-01-01', '11111111-2222-4333-8444-555555555555');
INSERT INTO "customer" ("id", "name", "note", "score", "joined", "code") VALUES ('4', '' || char(26) || 'nul' || char(0) || 'byte', '', '99.99', '1970-01-01', NULL);

CREATE TABLE "order" (
  "no" integer NOT NULL,
  "status" text,
  "total" decimal(8,2),
  "customer" integer NOT NULL,
  PRIMARY KEY ("no"),
  FOREIGN KEY ("customer") REFERENCES "customer" ("id"),
  CHECK ("status" IN ('new', 'paid', 'it''s'))
);
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('10', 'new', NULL, '1');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('11', 'it''s', NULL, '1');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('12', 'paid', NULL, '3');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('13', 'new', NULL, '4');
INSERT INTO "order" ("no", "status", "total", "customer") VALUES ('14', 'paid', NULL, '4');

CREATE TABLE "nothing" (
  "x" text
);

CREATE TABLE "we""ird; DROP TABLE customer;--" (
  "a'b" text NOT NULL,
  "c]d" text,
  "e`f" text,
  "back\slash" text,
  "semi;colon" text,
  "/*x*/" text,
  "né" text,
  PRIMARY KEY ("a'b")
);
INSERT INTO "we""ird; DROP TABLE customer;--" ("a'b", "c]d", "e`f", "back\slash", "semi;colon", "/*x*/", "né") VALUES ('k1', '''', '\', '`', ']', ';', '*/');
INSERT INTO "we""ird; DROP TABLE customer;--" ("a'b", "c]d", "e`f", "back\slash", "semi;colon", "/*x*/", "né") VALUES ('k2', '''''', '\''', '"', '[', '--', '' || char(10));
