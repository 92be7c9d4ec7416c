SET NAMES utf8mb4;
SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('1', 'O''Brien', NULL, '12.50', '2024-02-29', '6f1c2a80-0b7e-4c59-9a43-5e2f1d9b7a10');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('2', 'C:\\temp\\new', 'line one\nline two\r\nend', '0', '1999-12-31', '0e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('3', 'Zoë $(x) 	 tab', 'bad � bytes; DROP TABLE customer;--', '100', '2000-01-01', '11111111-2222-4333-8444-555555555555');
INSERT INTO `customer` (`id`, `name`, `note`, `score`, `joined`, `code`) VALUES ('4', '\Znul\0byte', '', '99.99', '1970-01-01', NULL);
