// A realistic generated listing for the benchmarks: lines of about 40
// characters mixing statements, strings, remarks and DATA items.
#pragma once

#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> RealisticBodies() {
  return {
      "print \"score:\";s;tab(20);\"lives:\";l",
      "for i=1 to 40:poke 1024+i,160:next i",
      "if peek(197)=64 then goto 120",
      "x=int(rnd(1)*38)+1:y=int(rnd(1)*23)+1",
      "rem *** draw the playing field ***",
      "data 169,0,141,32,208,141,33,208,96",
      "gosub 500:a$=chr$(147):print a$;",
      "if x<1 or x>38 then dx=-dx:goto 200",
      "poke 53280,0:poke 53281,0:print \"{clr}\"",
      "get k$:if k$=\"\" then 300",
      "for j=0 to 7:read b:poke 832+j,b:next",
      "s=s+10:print left$(str$(s),6)",
  };
}

// The bodies as numbered source lines, repeated to `count` lines.
inline std::string RealisticListing(size_t count) {
  const std::vector<std::string> bodies = RealisticBodies();
  std::string listing;
  for (size_t i = 0; i < count; ++i) {
    listing += std::to_string(i + 1) + " " + bodies[i % bodies.size()] + "\r\n";
  }
  return listing;
}

}  // namespace bench
