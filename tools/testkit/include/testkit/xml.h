// XML as Python sees it, through python/xml_peer.py. Every failure throws.
#pragma once

#include <string>
#include <string_view>

namespace halvo::testkit {

/// Binary XML of an expression such as "node('a', node('b'), size=i32(3))", or of the script's "SAMPLE".
std::string BuildBinaryXml(std::string_view expression = "SAMPLE");

/// The names, attributes, texts and children in an XML text, in a form to compare. Indentation does not count.
std::string XmlTree(std::string_view text);

/// What "SAMPLE" holds.
inline constexpr char kSampleXml[] = R"(
<root name="x &quot;&amp;&quot; y" int="-7" on="TRUE" uint="4000000000" float="1.5" list="1.000000,2.500000"
      big="18446744073709551615" low="-9223372036854775808">
  <first id="1"><leaf>0.25</leaf><leaf>1.000000,2.500000</leaf></first>
  <second>a &lt; b</second>
  <third><leaf on="FALSE">42</leaf></third>
</root>)";

/// A text that a careless conversion would change.
inline constexpr char kAwkwardXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- before -->
<scene zero="007" plus="+1" minus="-0" short="1.50" long="0.123456789" exact="16777217" huge="1e99" word="true"
       blank=" 5" list="1,2" fixed="0.500000" empty="" quotes="'&quot;&lt;&gt;&amp;" name="é😀" plain="12">
  <text>  padded &amp; ]]&gt; </text>
  <mixed>lead<inner a="TRUE"/><inner/></mixed>
  <split>one <![CDATA[<two>]]></split>
  <number>1.0</number>
</scene>)";

}  // namespace halvo::testkit
