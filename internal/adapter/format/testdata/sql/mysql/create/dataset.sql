SET NAMES utf8mb4;
SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');
CREATE TABLE `customer` (
  `id` int NOT NULL,
  `name` varchar(40) NOT NULL,
  `note` longtext,
  `score` decimal(5,2),
  `joined` date,
  `code` varchar(36) COLLATE utf8mb4_bin,
  PRIMARY KEY (`id`),
  UNIQUE (`code`),
  CHECK (`score` >= 0 AND `score` <= 100)
) DEFAULT CHARSET=utf8mb4;
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('1', 'O''Brien', NULL, '12.50', '2024-02-29', '6f1c2a80-0b7e-4c59-9a43-5e2f1d9b7a10');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('2', 'C:\\temp\\new', 'line one\nline two\r\nend', '0', '1999-12-31', '0e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('3', 'Zoë $(x) 	 tab', 'bad � bytes; DROP TABLE customer;--', '100', '2000-01-01', '11111111-2222-4333-8444-555555555555');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('4', '\Znul\0byte', '', '99.99', '1970-01-01', NULL);

CREATE TABLE `order` (
  `no` int NOT NULL,
  `status` longtext,
  `total` decimal(8,2),
  `customer` int NOT NULL,
  PRIMARY KEY (`no`),
  FOREIGN KEY (`customer`) REFERENCES `customer` (`id`),
  CHECK (`status` IN ('new', 'paid', 'it''s'))
) DEFAULT CHARSET=utf8mb4;
INSERT INTO `order` (`no`, `status`, `total`, `customer`) VALUES ('10', 'new', NULL, '1');
INSERT INTO `order` (`no`, `status`, `total`, `customer`) VALUES ('11', 'it''s', NULL, '1');
INSERT INTO `order` (`no`, `status`, `total`, `customer`) VALUES ('12', 'paid', NULL, '3');
INSERT INTO `order` (`no`, `status`, `total`, `customer`) VALUES ('13', 'new', NULL, '4');
INSERT INTO `order` (`no`, `status`, `total`, `customer`) VALUES ('14', 'paid', NULL, '4');

CREATE TABLE `nothing` (
  `x` longtext
) DEFAULT CHARSET=utf8mb4;

CREATE TABLE `we"ird; DROP TABLE customer;--` (
  `a'b` varchar(255) COLLATE utf8mb4_bin NOT NULL,
  `c]d` longtext,
  `e``f` longtext,
  `back\slash` longtext,
  `semi;colon` longtext,
  `/*x*/` longtext,
  `né` longtext,
  PRIMARY KEY (`a'b`)
) DEFAULT CHARSET=utf8mb4;
INSERT INTO `we"ird; DROP TABLE customer;--` (`a'b`, `c]d`, `e``f`, `back\slash`, `semi;colon`, `/*x*/`, `né`) VALUES ('k1', '''', '\\', '`', ']', ';', '*/');
INSERT INTO `we"ird; DROP TABLE customer;--` (`a'b`, `c]d`, `e``f`, `back\slash`, `semi;colon`, `/*x*/`, `né`) VALUES ('k2', '''''', '\\''', '"', '[', '--', '\n');
