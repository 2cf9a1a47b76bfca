/* Typedefs n as an int pointer and declares r with it, then declares static int n[2]; main names n
   alone. */
typedef int *n;
n r;
static int n[2];
int main(void) {
    n;
    return 0;
}
