/* Points r at int n = 3, then makes n an enumeration constant; main takes sizeof r. */
int n = 3;
int *r = &n;
enum E { n };
int main(void) {
    sizeof r;
    return 0;
}
