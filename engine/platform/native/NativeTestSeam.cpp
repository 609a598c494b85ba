#include "platform/native/NativeTestSeam.h"

namespace tessera
{
namespace native
{

Overrides& overrides()
{
    static Overrides instance;
    return instance;
}

} // namespace native
} // namespace tessera
