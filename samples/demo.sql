-- Demo database for Tessaly: a small shop with customers, products and orders.
-- Build it with: tessaly-cli --create demo.sdf samples/demo.sql

CREATE TABLE Customers (
    CustomerId int IDENTITY(1,1) PRIMARY KEY,
    Code nchar(8) NOT NULL,
    Name nvarchar(100) NOT NULL,
    City nvarchar(60) NULL,
    CountryCode char(2) NOT NULL,
    Email varchar(120) NULL,
    Notes ntext NULL,
    RowGuid uniqueidentifier NOT NULL,
    IsActive bit NOT NULL,
    CreatedAt datetime NOT NULL
);

CREATE UNIQUE INDEX UX_Customers_Code ON Customers (Code);
CREATE INDEX IX_Customers_Country_Created ON Customers (CountryCode ASC, CreatedAt DESC);

CREATE TABLE Products (
    ProductId int IDENTITY(1,1) PRIMARY KEY,
    Sku varchar(20) NOT NULL,
    Name nvarchar(80) NOT NULL,
    UnitPrice money NOT NULL,
    TaxRate numeric(5,3) NOT NULL,
    Weight real NULL,
    Rating float NULL,
    StockLevel smallint NOT NULL,
    ShelfNumber tinyint NULL,
    Description text NULL,
    Thumbnail image NULL
);

CREATE UNIQUE INDEX UX_Products_Sku ON Products (Sku);

CREATE TABLE Orders (
    OrderId int IDENTITY(1,1) PRIMARY KEY,
    CustomerId int NOT NULL REFERENCES Customers (CustomerId),
    ProductId int NOT NULL REFERENCES Products (ProductId),
    Quantity smallint NOT NULL,
    Total numeric(18,2) NOT NULL,
    OrderedAt datetime NOT NULL,
    ShippedAt datetime NULL,
    TrackingNumber bigint NULL,
    Checksum binary(4) NULL,
    Signature varbinary(64) NULL,
    IsGift bit NOT NULL
);

CREATE INDEX IX_Orders_Customer_Ordered ON Orders (CustomerId ASC, OrderedAt DESC);

INSERT INTO Customers (Code, Name, City, CountryCode, Email, Notes, RowGuid, IsActive, CreatedAt)
VALUES ('ALFKI', 'Alfreds Futterkiste', 'Berlin', 'DE', 'maria@alfreds.example',
        'Prefers delivery before noon.', '6F9619FF-8B86-D011-B42D-00C04FC964FF', 1, '2008-01-10 13:45:07.123');
INSERT INTO Customers (Code, Name, City, CountryCode, Email, Notes, RowGuid, IsActive, CreatedAt)
VALUES ('ÆRØ01', 'Ærø Cykelværksted', 'Ærøskøbing', 'DK', NULL,
        'Ønsker faktura på dansk. Kontakt: Søren Ødegård.', 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11', 1, '2009-06-30 08:00:00');
INSERT INTO Customers (Code, Name, City, CountryCode, Email, Notes, RowGuid, IsActive, CreatedAt)
VALUES ('ATHEN', 'Οινοποιείο Αθηνών', 'Αθήνα', 'GR', 'info@oinos.example',
        NULL, '3F2504E0-4F89-11D3-9A0C-0305E82C3301', 0, '2010-11-05 17:30:45.5');
INSERT INTO Customers (Code, Name, City, CountryCode, Email, Notes, RowGuid, IsActive, CreatedAt)
VALUES ('BEIJ1', '北京自行车有限公司', '北京市', 'CN', 'sales@bike.example',
        '第一行
第二行', '7C9E6679-7425-40DE-944B-E07FC1F90AE7', 1, '2011-02-28 23:59:59.997');
INSERT INTO Customers (Code, Name, City, CountryCode, Email, Notes, RowGuid, IsActive, CreatedAt)
VALUES ('NOCITY', 'Zoë O''Brien', NULL, 'IE', NULL,
        NULL, 'C56A4180-65AA-42EC-A945-5FD21DEC0538', 0, '2012-12-12 12:12:12');

INSERT INTO Products (Sku, Name, UnitPrice, TaxRate, Weight, Rating, StockLevel, ShelfNumber, Description, Thumbnail)
VALUES ('BK-1001', 'Touring bike 🚲 Deluxe', 1299.99, 0.190, 12.5, 4.75, 12, 3,
        'Aluminium frame, 27 gears.', X'89504E470D0A1A0A0000000D49484452');
INSERT INTO Products (Sku, Name, UnitPrice, TaxRate, Weight, Rating, StockLevel, ShelfNumber, Description, Thumbnail)
VALUES ('HL-0042', 'Helmet "Aero"', 59.5, 0.190, 0.35, 3.9, 140, 12,
        'Sizes S, M and L.', NULL);
INSERT INTO Products (Sku, Name, UnitPrice, TaxRate, Weight, Rating, StockLevel, ShelfNumber, Description, Thumbnail)
VALUES ('LK-7', 'Cadenas à code', 24.0, 0.055, 0.8, NULL, -3, NULL,
        NULL, X'FFD8FFE000104A464946');
INSERT INTO Products (Sku, Name, UnitPrice, TaxRate, Weight, Rating, StockLevel, ShelfNumber, Description, Thumbnail)
VALUES ('GC-100', 'Gift card', 100, 0.000, NULL, 1E-3, 32767, 255,
        'Valid for one year.', NULL);

INSERT INTO Orders (CustomerId, ProductId, Quantity, Total, OrderedAt, ShippedAt, TrackingNumber, Checksum, Signature, IsGift)
VALUES (1, 1, 1, 1546.99, '2008-02-01 09:15:00', '2008-02-03 16:20:31.250', 9007199254740993, X'DEADBEEF', X'0001FF7F80', 0);
INSERT INTO Orders (CustomerId, ProductId, Quantity, Total, OrderedAt, ShippedAt, TrackingNumber, Checksum, Signature, IsGift)
VALUES (1, 2, 2, 141.61, '2008-02-01 09:16:30', NULL, NULL, NULL, NULL, 1);
INSERT INTO Orders (CustomerId, ProductId, Quantity, Total, OrderedAt, ShippedAt, TrackingNumber, Checksum, Signature, IsGift)
VALUES (2, 3, 5, 126.60, '2009-07-01 10:00:00', '2009-07-02 11:11:11', 1234567890123, X'00000000', X'', 0);
INSERT INTO Orders (CustomerId, ProductId, Quantity, Total, OrderedAt, ShippedAt, TrackingNumber, Checksum, Signature, IsGift)
VALUES (4, 4, 3, 300.00, '2011-03-01 00:00:00', '2011-03-01 00:00:01', -1, X'0102A0B0', X'CAFEBABE', 1);
INSERT INTO Orders (CustomerId, ProductId, Quantity, Total, OrderedAt, ShippedAt, TrackingNumber, Checksum, Signature, IsGift)
VALUES (3, 1, 1, 1546.99, '2010-11-06 14:00:00', NULL, 42, X'FFFFFFFF', NULL, 0);
