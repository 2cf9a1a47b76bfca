/* Sets r from the enumeration constant n, then repeats enum E; main applies *r. */
enum E { n };
enum E r = n;
enum E { n };
int main(void) {
    *r;
    return 0;
}
