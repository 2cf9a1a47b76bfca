/* Points r at static int n[2], then declares int n(); main takes &n. */
static int n[2];
int *r = n;
int n();
int main(void) {
    &n;
    return 0;
}
