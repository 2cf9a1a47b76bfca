/* Points r at static int n[2], then defines the enum tag n; main applies *r. */
static int n[2];
int *r = n;
enum n { A };
int main(void) {
    *r;
    return 0;
}
