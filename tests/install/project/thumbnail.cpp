// Shrinks a flat grey picture and prints the result's size and first byte.

#include <cstring>
#include <iostream>

#include "hvimage/format_literal.h"
#include "hvimage/surface_data.h"

int main() {
  using namespace halvo::image;
  const auto picture = SurfaceDataBitmap::Create(64, 32, "A8R8G8B8"_format, 2);
  std::memset(picture->Buffer(), 100, picture->Size());

  const auto small = picture->RescaleCopy(8, 4, FilterType::Box);
  std::cout << small->Width() << 'x' << small->Height() << ' ' << int{small->Buffer()[0]} << '\n';
}
