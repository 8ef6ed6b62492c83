#pragma once

#include <QString>

#include <memory>

class DngCameraProfile;

// The program's own base camera profiles: a profile that keeps a source DCP's
// calibration (illuminants, colour and forward matrices) and camera model,
// with identity reduction matrices and no maps, look table or tone curve.
// Its calibration signature is the one the raw reader gives its negatives,
// so the negatives' camera calibration matrices go with it.

// A new base profile: name "Lumivane", the program's copyright and
// calibration signature, embed policy 3, identity matrices, illuminants
// 17 (standard light A) and 21 (D65), automatic default black render,
// baseline exposure offset 0.
std::shared_ptr<DngCameraProfile> makeBaseCameraProfile();

// The profile of a DCP file; empty when the file cannot be read or does not
// hold a camera profile.
std::shared_ptr<DngCameraProfile> readCameraProfileFile(const QString& path);

// Writes the profile as a DCP file at path, through a temporary file and a
// rename, so an existing file stays whole when the write fails. False when
// it cannot be written.
bool writeCameraProfileFile(const QString& path, const DngCameraProfile& profile);

// The file name of a base profile for a camera model: "<model> <name>.dcp",
// with every character that is not safe in a file name ("/", "\", "*",
// control characters, a leading dot) left out, so the name can never leave
// the output folder.
QString baseProfileFileName(const QString& cameraModel, const QString& profileName);

// Writes a base profile for every "*.dcp" of sourceFolder (by name, ignoring
// case) into outputFolder. Sources that do not parse, or whose camera model
// leaves no usable file name, are skipped. Returns the number written.
int generateBaseCameraProfiles(const QString& sourceFolder, const QString& outputFolder);
