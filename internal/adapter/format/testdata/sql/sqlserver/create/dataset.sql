SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
GO
CREATE TABLE [customer] (
  [id] int NOT NULL,
  [name] nvarchar(40) NOT NULL,
  [note] nvarchar(max),
  [score] decimal(5,2),
  [joined] date,
  [code] uniqueidentifier,
  PRIMARY KEY ([id]),
  CHECK ([score] >= 0 AND [score] <= 100)
);
GO
CREATE UNIQUE INDEX [unique_6] ON [customer] ([code]) WHERE [code] IS NOT NULL;
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'1', N'O''Brien', NULL, N'12.50', N'2024-02-29', N'6f1c2a80-0b7e-4c59-9a43-5e2f1d9b7a10');
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'2', N'C:\temp\new', CAST(N'line one' AS nvarchar(max)) + NCHAR(10) + N'line two' + NCHAR(13) + NCHAR(10) + N'end', N'0', N'1999-12-31', N'0e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a');
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'3', CAST(N'Zoë ' AS nvarchar(max)) + NCHAR(36) + N'(x) 	 tab', N'bad � bytes; DROP TABLE customer;--', N'100', N'2000-01-01', N'11111111-2222-4333-8444-555555555555');
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'4', CAST(N'' AS nvarchar(max)) + NCHAR(26) + N'nul' + NCHAR(0) + N'byte', N'', N'99.99', N'1970-01-01', NULL);
GO

CREATE TABLE [order] (
  [no] int NOT NULL,
  [status] nvarchar(max),
  [total] decimal(8,2),
  [customer] int NOT NULL,
  PRIMARY KEY ([no]),
  FOREIGN KEY ([customer]) REFERENCES [customer] ([id]),
  CHECK ([status] IN (N'new', N'paid', N'it''s'))
);
GO
INSERT INTO [order] ([no], [status], [total], [customer]) VALUES (N'10', N'new', NULL, N'1');
GO
INSERT INTO [order] ([no], [status], [total], [customer]) VALUES (N'11', N'it''s', NULL, N'1');
GO
INSERT INTO [order] ([no], [status], [total], [customer]) VALUES (N'12', N'paid', NULL, N'3');
GO
INSERT INTO [order] ([no], [status], [total], [customer]) VALUES (N'13', N'new', NULL, N'4');
GO
INSERT INTO [order] ([no], [status], [total], [customer]) VALUES (N'14', N'paid', NULL, N'4');
GO

CREATE TABLE [nothing] (
  [x] nvarchar(max)
);
GO

CREATE TABLE [we"ird; DROP TABLE customer;--] (
  [a'b] nvarchar(255) COLLATE Latin1_General_100_BIN2 NOT NULL,
  [c]]d] nvarchar(max),
  [e`f] nvarchar(max),
  [back\slash] nvarchar(max),
  [semi;colon] nvarchar(max),
  [/*x*/] nvarchar(max),
  [né] nvarchar(max),
  PRIMARY KEY ([a'b])
);
GO
INSERT INTO [we"ird; DROP TABLE customer;--] ([a'b], [c]]d], [e`f], [back\slash], [semi;colon], [/*x*/], [né]) VALUES (N'k1', N'''', N'\', N'`', N']', N';', N'*/');
GO
INSERT INTO [we"ird; DROP TABLE customer;--] ([a'b], [c]]d], [e`f], [back\slash], [semi;colon], [/*x*/], [né]) VALUES (N'k2', N'''''', N'\''', N'"', N'[', N'--', CAST(N'' AS nvarchar(max)) + NCHAR(10));
GO
