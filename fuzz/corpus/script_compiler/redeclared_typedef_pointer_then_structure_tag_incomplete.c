/* Typedefs n as an int pointer and declares r with it, then declares an incomplete struct n; main
   applies *r. */
typedef int *n;
n r;
struct n;
int main(void) {
    *r;
    return 0;
}
