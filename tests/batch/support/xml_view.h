// An XML 1.0 document as a parser sees it, for the tests of the SVG: the
// rules of well-formedness that a picture of the batch can break (every
// character a Char of XML 1.0, in UTF-8; tags that nest and close; quoted
// attributes; & only in a reference to a character or one of the five
// entities; no < in text), and the text of its <text> elements with the
// references resolved and line ends normalised as a parser gives them.
// Comments, CDATA sections, processing instructions other than the XML
// declaration and a document type are outside what it reads, and are
// reported as such.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kajiyama::testing {

struct XmlView {
  std::string problem;             // empty when the document is well-formed
  std::vector<std::string> texts;  // each <text> element's content, UTF-8
};

XmlView readXml(std::string_view document);

}  // namespace kajiyama::testing
