/* Points r at static int n[2], then declares static int n; main takes sizeof(n). */
static int n[2];
int *r = n;
static int n;
int main(void) {
    sizeof(n);
    return 0;
}
