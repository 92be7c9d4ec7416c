SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'1', N'O''Brien', NULL, N'12.50', N'2024-02-29', N'6f1c2a80-0b7e-4c59-9a43-5e2f1d9b7a10');
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'2', N'C:\temp\new', CAST(N'line one' AS nvarchar(max)) + NCHAR(10) + N'line two' + NCHAR(13) + NCHAR(10) + N'end', N'0', N'1999-12-31', N'0e8d7c6b-5a49-4382-9170-6f5e4d3c2b1a');
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'3', CAST(N'Zoë ' AS nvarchar(max)) + NCHAR(36) + N'(x) 	 tab', N'bad � bytes; DROP TABLE customer;--', N'100', N'2000-01-01', N'11111111-2222-4333-8444-555555555555');
GO
INSERT INTO [customer] ([id], [name], [note], [score], [joined], [code]) VALUES (N'4', CAST(N'' AS nvarchar(max)) + NCHAR(26) + N'nul' + NCHAR(0) + N'byte', N'', N'99.99', N'1970-01-01', NULL);
GO
