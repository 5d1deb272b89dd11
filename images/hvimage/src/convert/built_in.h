#pragma once

#include <map>
#include <memory>

#include "hvimage/converter.h"

namespace halvo::image {

/// The conversions that the library does in one step.
std::map<ConverterManager::Key, std::shared_ptr<Converter>> BuiltInConverters();

}  // namespace halvo::image
