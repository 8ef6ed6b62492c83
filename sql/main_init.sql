#Version 59
CREATE TABLE AttributeValues (
    Id integer NOT NULL PRIMARY KEY,
    AttribId integer NOT NULL,
    StrValue TEXT,
    IntValue INTEGER,
    FloatValue REAL,
    CONSTRAINT FK_AttribId FOREIGN KEY (AttribId) REFERENCES Attributes(Id) ON DELETE CASCADE
) WITHOUT ROWID;;;
CREATE UNIQUE INDEX AttributeValues_AttribValueIdx ON AttributeValues (AttribId, StrValue, IntValue, FloatValue);;;
CREATE INDEX AttributeValues_AttribStrValueIdx ON AttributeValues (AttribId, StrValue);;;
CREATE INDEX AttributeValues_AttribIntValueIdx ON AttributeValues (AttribId, IntValue);;;
CREATE INDEX AttributeValues_AttribFloatValueIdx ON AttributeValues (AttribId, FloatValue);;;
CREATE TABLE Attributes (
    Id integer NOT NULL PRIMARY KEY,
    Name varchar(200) NOT NULL COLLATE NOCASE,
    UNIQUE (Name)
) WITHOUT ROWID;;;
CREATE TABLE MediaFiles (
    Id integer NOT NULL PRIMARY KEY,
    FileName varchar(255) NOT NULL,
    FileType integer NOT NULL,
    LastModified timestamp NOT NULL,
    ScannerVersion varchar,
    SidecarLastModified timestamp,
    Hash text,
    MiniHash integer,
    FileSize integer,
    Validity integer NOT NULL,
    SidecarValidity integer NOT NULL
);;;
CREATE INDEX MediaFiles_MiniHashIdx ON MediaFiles (MiniHash);;;
CREATE INDEX MediaFiles_HashIdx ON MediaFiles (Hash);;;
CREATE INDEX MediaFiles_FileNameIdx ON MediaFiles (FileName);;;
CREATE TABLE Media (
    Id integer NOT NULL PRIMARY KEY,
    MediaFileId integer NOT NULL,
    CaptureTime timestamp,
    CaptureOffset integer,
    CachedAttributes text,
    WhiteX real,
    WhiteY real,
    FocusDistance real,
    Brightness real,
    camNeutralR real,
    camNeutralG real,
    camNeutralB real,
    CONSTRAINT FK_Media_File FOREIGN KEY (MediaFileId) REFERENCES MediaFiles(Id) ON DELETE CASCADE
);;;
CREATE INDEX Media_MediaFilesIdx ON Media (MediaFileId);;;
CREATE TABLE RenderParams (
    Id integer NOT NULL PRIMARY KEY,
    EditId text NOT NULL,
    Value text,
    History blob,
    ROHistory blob,
    CONSTRAINT FK_RenderParams_Edit FOREIGN KEY (EditId) REFERENCES Edits(Id) ON DELETE CASCADE
);;;
CREATE UNIQUE INDEX RenderParams_EditsIdx ON RenderParams (EditId);;;
CREATE TABLE Edits (
    Id text NOT NULL PRIMARY KEY,
    Master text NOT NULL,
    VirtualFileId text,
    Deleted boolean NOT NULL,
    HasEdits boolean,
    EditedCaptureTime timestamp,
    EditTime timestamp,
    UncroppedWidth integer NOT NULL,
    UncroppedHeight integer NOT NULL,
    Width integer NOT NULL,
    Height integer NOT NULL,
    MediaFileId integer NOT NULL,
    SearchId integer NOT NULL,
    CachedAttributes text,
    CachedVirtualPaths text,
    CONSTRAINT FK_MediaFile_Edit FOREIGN KEY (MediaFileId) REFERENCES MediaFiles(Id) ON DELETE CASCADE
    CONSTRAINT FK_Edits_Edits FOREIGN KEY (Master) REFERENCES Edits(Id) ON DELETE CASCADE
) WITHOUT ROWID;;;
CREATE INDEX Edits_MediaFileIdx ON Edits (MediaFileId);;;
CREATE INDEX Edits_MasterIdx ON Edits (Master);;;
CREATE INDEX Edits_EditedCaptureTimeIdx ON Edits (EditedCaptureTime);;;
CREATE INDEX Edits_EditTimeIdx ON Edits (EditTime);;;
CREATE INDEX Edits_HasEditsIdx ON Edits (HasEdits);;;
CREATE TABLE Folders (
    Id integer NOT NULL PRIMARY KEY,
    Path varchar(255) NOT NULL
);;;
CREATE UNIQUE INDEX Folders_PathIdx ON Folders (Path);;;
CREATE TABLE FolderEdits (
    EditId text,
    FolderId integer,
    SeqNo integer,
    PRIMARY KEY (EditId, FolderId),
    CONSTRAINT FK_Edits_FolderEdits FOREIGN KEY (EditId) REFERENCES Edits(Id) ON DELETE CASCADE
    CONSTRAINT FK_Folders_FolderEdits FOREIGN KEY (FolderId) REFERENCES Folders(Id) ON DELETE CASCADE
);;;
CREATE INDEX FolderEdits_FolderIdIdx ON FolderEdits (FolderId);;;
CREATE TABLE VirtualPathEdits (
    EditId text,
    VirtualPathId integer,
    SeqNo integer,
    PRIMARY KEY (EditId, VirtualPathId),
    CONSTRAINT FK_Edits_VirtualPathEdits FOREIGN KEY (EditId) REFERENCES Edits(Id) ON DELETE CASCADE
);;;
CREATE INDEX VirtualPathEdits_VirtualPathIdIdx ON VirtualPathEdits (VirtualPathId);;;
CREATE TABLE MediaAttribs (
    MediaId integer NOT NULL,
    ValueId integer NOT NULL,
    PRIMARY KEY (MediaId, ValueId),
    CONSTRAINT FK_Value FOREIGN KEY (ValueId) REFERENCES AttributeValues(Id),
    CONSTRAINT FK_Media_Attrib FOREIGN KEY (MediaId) REFERENCES Media(Id) ON DELETE CASCADE
) WITHOUT ROWID;;;
CREATE INDEX MediaAttribs_ValueIdx ON MediaAttribs (ValueId);;;
CREATE TABLE EditAttribs (
    EditId text NOT NULL,
    ValueId integer NOT NULL,
    PRIMARY KEY (EditId, ValueId),
    CONSTRAINT FK_Value FOREIGN KEY (ValueId) REFERENCES AttributeValues(Id),
    CONSTRAINT FK_Edit_Attrib FOREIGN KEY (EditId) REFERENCES Edits(Id) ON DELETE CASCADE
) WITHOUT ROWID;;;
CREATE INDEX EditAttribs_ValueIdx ON EditAttribs (ValueId);;;
CREATE VIRTUAL TABLE EditsSearch USING fts5 (
    EditId UNINDEXED,
    Path,
    FileName,
    Attributes,
    VirtualPaths,
    prefix='1 3',
    tokenize="synonym tokenchars '!@£$%^&()_-+={}[];:''|\?/`~.,<>'"
);;;
