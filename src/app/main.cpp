// Program entry. Until the start-up controller exists the program prints its
// name and version and exits.
#include <cstdio>

int main()
{
    std::printf("%s %s\n", ORVANE_PRODUCT_NAME, ORVANE_VERSION_STRING);
    return 0;
}
