/*
 * Assembles the .docx package. There are fixed content-type and relationship parts, a
 * core-properties part carrying the escaped title, the document and footer XML from the docx
 * layout code, and the emblem bytes. buildDocx feeds the pairs from docxEntries to a ZipWriter in
 * order and returns the finished archive. The relationship ids fixed here must match the ones the
 * layout writes: rIdFooter in the document's section and rIdEmblem in the footer's picture.
 */
#include "output/docx.h"

#include "output/docx_layout.h"
#include "output/zip.h"
#include "service/assets.h"

namespace {

// Defaults by extension cover the .rels parts, plain .xml and the PNG emblem; only the document,
// the footer and the core properties need overrides with their own types.
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/footer1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "</Types>";

// Package-level relationships: rId1 points to the main document and rId2 to the core properties.
constexpr std::string_view kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
    "core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "</Relationships>";

// Targets are relative to word/, and the id rIdFooter is the one the section properties in
// documentXML refer to.
constexpr std::string_view kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdFooter\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
    "Target=\"footer1.xml\"/>"
    "</Relationships>";

// media/emblem.png resolves to word/media/emblem.png, and the id rIdEmblem is the one the footer's
// picture embeds.
constexpr std::string_view kFooterRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rIdEmblem\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/emblem.png\"/>"
    "</Relationships>";

std::string coreXML(std::string_view docTitle) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>";
  // The title comes from the caller, so it passes through the same escaping as run text before it
  // enters the element.
  out += docx::escape(docTitle);
  out += "</dc:title><dc:creator>Lexora של Halvenor</dc:creator></cp:coreProperties>";
  return out;
}

}  // namespace

std::vector<std::pair<std::string_view, std::string>> docxEntries(const Puzzle& p,
                                                                  std::string_view docTitle,
                                                                  std::string_view emblemPng) {
  // Entry names point to string literals with static storage, so the pairs stay valid after the
  // call returns; the contents are owned strings.
  std::vector<std::pair<std::string_view, std::string>> entries;
  // Eight is the exact number of entries added below.
  entries.reserve(8);
  entries.emplace_back("[Content_Types].xml", std::string(kContentTypes));
  entries.emplace_back("_rels/.rels", std::string(kPackageRels));
  entries.emplace_back("docProps/core.xml", coreXML(docTitle));
  entries.emplace_back("word/_rels/document.xml.rels", std::string(kDocumentRels));
  entries.emplace_back("word/_rels/footer1.xml.rels", std::string(kFooterRels));
  entries.emplace_back("word/document.xml", docx::documentXML(p));
  entries.emplace_back("word/footer1.xml", docx::footerXML());
  entries.emplace_back("word/media/emblem.png", std::string(emblemPng));
  return entries;
}

Result<std::string> buildDocx(const Puzzle& p, std::string_view docTitle,
                              std::string_view emblemPng) {
  ZipWriter zip;
  // The first failing add ends the build with its error, so a partial archive is never returned.
  for (const auto& [name, content] : docxEntries(p, docTitle, emblemPng)) {
    Status added = zip.add(name, content);
    if (!added) return added.error();
  }
  return zip.finish();
}

Result<std::string> buildDocx(const Puzzle& p, std::string_view docTitle) {
  // This overload packs the program's embedded emblem.
  return buildDocx(p, docTitle, assets::emblemPng());
}
