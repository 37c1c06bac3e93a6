// model/ilcdreference.h: references between ILCD data sets: filled from XML text and from
// data-set files, edited by the user, resolved against the folder of the ELCD database, and
// the digital file of a source data set opened.
//
// A reference comes from imported data, so its uri is never trusted: it resolves only to a
// file inside the data folder (`elcdfilepath`), and a digital file is opened only through
// `openwithshell`, which takes web addresses and existing files that are not programs.
#pragma once

#include "model/metainfo.h"
#include "toolkit/xml.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Takes the first element of that name (with its attributes) out of the buffer and fills
// every field of the reference from it: the attributes "uri", "refObjectId", "type" and
// "version", the child "subReference" and the child "common:shortDescription" with its
// "xml:lang". An absent element or part gives empty texts and the null GUID; a refObjectId
// that is not a GUID raises EConvertError and leaves the reference as it was.
void readreference(XmlBuffer& buffer, std::string_view elementname, Treference2& reference);
void readreference(std::string& buffer, std::string_view elementname, Treference2& reference);

// The whole text of an ILCD data set file, without byte-order mark and XML declaration (dropped by
// its markup, not as the first line, so a file written on one line keeps its data set); line ends
// inside texts become LF. Nothing when the file cannot be opened.
std::optional<std::string> readilcdfile(const std::string& filename);

// A reference to the ILCD source (flow-property) data set in the file the user chose: uri :=
// the file name as passed, refObjectId := the data set's UUID, shortDescription := its short
// name, type and version from its reference to the data-set format; subReference and lang
// stay. A file that cannot be opened gives a beep and "Can not open file" and leaves the
// reference as it was; so does a UUID that is not a GUID, which raises EConvertError.
void readsourcereference(const std::string& filename, Treference2& reference);
void readflowpropertyreference(const std::string& filename, Treference2& reference);

// The file inside `elcdfolder` that an ILCD uri names. The uri is relative to a data set one
// folder below the data folder (for example ../sources/x.xml, giving
// <elcdfolder>/sources/x.xml): a leading ".." step is dropped, "/" and "\" both separate,
// and "." and inner ".." steps are resolved. Empty (refused) when the uri is empty, absolute,
// a web address, holds a drive or NUL, climbs out of the folder, names the folder itself,
// or leads out of it through a link; also when the folder is not set.
std::string elcdfilepath(std::string_view uri, const std::string& elcdfolder);

// The uri of the digital file ("referenceToDigitalFile") that the referenced source data set
// names, relative as it stands there; empty when the source data set cannot be opened.
std::string getdigitalfilepath(const Treference2& reference, const std::string& elcdfolder);
bool hasdigitalfile(const Treference2& reference, const std::string& elcdfolder);
// Opens the digital file of the referenced source data set with its associated program: a
// web address as it is, anything else as a file inside the data folder. A source data set
// that cannot be opened, or a digital file that resolves outside the folder, gives a beep and
// "Can not open file". True when the target was handed to the desktop.
bool opendigitalfile(const Treference2& reference, const std::string& elcdfolder);

// What an edit box shows as a link for the reference: the digital file's uri, or empty for a
// plain edit box. The editors' link routines apply it to the widget.
std::string referencelinktarget(const Treference2& reference, const std::string& elcdfolder);

// --- editing a reference

// The texts of the reference dialog's edit boxes.
struct ReferenceEdits {
    std::string refObjectId;   // the GUID text; empty for the null GUID
    std::string version;
    std::string type;
    std::string uri;
    std::string subReference;
    std::string shortDescription;
};

ReferenceEdits referenceedits(const Treference2& reference);
// Reads the edits back (lang stays). A refObjectId text that is not a GUID raises
// EConvertError before anything changes.
void takereferenceedits(const ReferenceEdits& edits, Treference2& reference);

// The reference dialog: shows the edits with the kind letter, lets the user change them, and
// answers true for OK. The data editors install it; until then every edit is cancelled.
using ReferenceDialog = std::function<bool(ReferenceEdits& edits, char letter)>;
// Installs `dialog` (empty: none) and returns the one installed before.
ReferenceDialog setreferencedialog(ReferenceDialog dialog);

// Lets the user edit the reference; Cancel leaves it unchanged. True on OK.
bool editreference(Treference2& reference, char letter);
