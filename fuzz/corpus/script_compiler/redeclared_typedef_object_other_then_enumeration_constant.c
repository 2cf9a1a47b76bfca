/* Typedefs n as double and declares r with it, then makes n an enumeration constant; main takes
   &n. */
typedef double n;
n r;
enum E { n };
int main(void) {
    &n;
    return 0;
}
