SET NOCOUNT ON;
GO
SET QUOTED_IDENTIFIER ON;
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
