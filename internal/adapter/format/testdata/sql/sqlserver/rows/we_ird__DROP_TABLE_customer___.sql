SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
GO
INSERT INTO [we"ird; DROP TABLE customer;--] ([a'b], [c]]d], [e`f], [back\slash], [semi;colon], [/*x*/], [né]) VALUES (N'k1', N'''', N'\', N'`', N']', N';', N'*/');
GO
INSERT INTO [we"ird; DROP TABLE customer;--] ([a'b], [c]]d], [e`f], [back\slash], [semi;colon], [/*x*/], [né]) VALUES (N'k2', N'''''', N'\''', N'"', N'[', N'--', CAST(N'' AS nvarchar(max)) + NCHAR(10));
GO
